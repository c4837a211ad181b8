/*
 * Starts the update service program as a child process for each test, on a port it picks for
 * itself and over a fresh temporary folder, then sends it requests through HttpClient. SetUp reads
 * the service's standard output up to the first line end and takes the port from the address
 * printed there; each test then puts version.txt or Update.EXE into the folder with write() before
 * it asks. The cases check the Version answer, the Download body with the length it announces, and
 * a 404 for every other target.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace korimo::net {
namespace {

// Runs the reference update service on an ephemeral port over a folder of its own.
class UpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // The program's path is a string macro set at build time.
        service_.setProgram(QStringLiteral(KORIMO_UPDATE_SERVICE));
        // Port 0 leaves the choice of port to the service; the port it actually bound is read back
        // from the banner below.
        service_.setArguments(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--folder"), folder_.path()});
        // Separate channels keep anything on standard error out of the banner read from standard
        // output.
        service_.setProcessChannelMode(QProcess::SeparateChannels);
        service_.start();
        ASSERT_TRUE(service_.waitForStarted(10000));
        QByteArray banner;
        // Output can arrive in pieces, so reading goes on until a line end turns up or ten seconds
        // pass with no data.
        while (!banner.contains('\n') && service_.waitForReadyRead(10000))
            banner += service_.readAllStandardOutput();
        const auto match = QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:(\\d+)/korimo/Update\\.asp"))
                               .match(QString::fromUtf8(banner));
        // On a mismatch, printing what was read shows whatever the service said instead.
        ASSERT_TRUE(match.hasMatch()) << banner.toStdString();
        // base_ stops at the /korimo prefix; a captured port of 54321, for example, gives a
        // loopback base ending in ":54321/korimo".
        base_ = "http://127.0.0.1:" + match.captured(1).toUtf8() + "/korimo";
    }
    void TearDown() override
    {
        // Killing needs no cooperation from the service; waiting lets the process end before the
        // fixture's members, the temporary folder among them, are destroyed.
        service_.kill();
        service_.waitForFinished(10000);
    }
    void write(const char* name, const QByteArray& content)
    {
        // The file is opened write-only, which truncates it, so a second write() with the same
        // name replaces the earlier content.
        QFile file(QDir(folder_.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder_;
    QProcess service_;
    QByteArray base_;
};

TEST_F(UpdateServiceTest, AnswersTheVersionWithoutTrailingLineEnds)
{
    // Each pair is the stored file and the expected body: only the trailing CR and LF bytes are
    // dropped, while leading blanks, inner line ends and non-ASCII bytes stay; a file holding only
    // a line end gives an empty body with status 200.
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"2.1", "2.1"},
        {"2.1\r\n", "2.1"},
        {"2.1\n\r\n", "2.1"},
        {"2.1 beta\r\n", "2.1 beta"},
        {" 2.1\r\n2.2\n", " 2.1\r\n2.2"},
        {"\xb2\xe2\xca\xd4\r\n", "\xb2\xe2\xca\xd4"},
        {"\r\n", ""},
    };
    // The same file is rewritten on each round, so every case depends on the service reading it
    // again for each request.
    for (const auto& [stored, expected] : cases) {
        write("version.txt", stored);
        // A new client for each case keeps the status of one case from carrying into the next.
        HttpClient client;
        client.setReferer(base_);
        EXPECT_EQ(client.get(base_ + "/Update.asp?Command=Version"), expected);
        EXPECT_EQ(client.lastStatus(), 200);
    }
}

TEST_F(UpdateServiceTest, SendsTheUpdaterWithItsLength)
{
    // The body starts with four fixed bytes, one of them zero, and then 100000 bytes of i*31 cut
    // to a char; for example, i = 9 gives 279, which is stored as 23.
    QByteArray updater("MZ\x90\0", 4);
    for (int i = 0; i < 100000; ++i)
        updater += static_cast<char>(i * 31);
    write("Update.EXE", updater);
    write("version.txt", "2.1");

    HttpClient client;
    // With redirects followed, the test accepts the file whether it is sent directly or by way of
    // a redirect.
    client.setFollowRedirects(true);
    std::vector<std::int64_t> announced;
    client.onWorkBegin = [&](std::int64_t n) { announced.push_back(n); };
    EXPECT_EQ(client.get(base_ + "/Update.asp?Command=Download&Version=2.0"), updater);
    // Exactly one work-begin notice is expected, and it must carry the whole length of 100004
    // bytes.
    EXPECT_EQ(announced, (std::vector<std::int64_t>{updater.size()}));
}

TEST_F(UpdateServiceTest, AnswersEverythingElseWith404)
{
    write("version.txt", "2.1");
    // port is the text from the last colon onward, the port followed by "/korimo"; cutting it at
    // the slash lets the last target use the same port without the prefix.
    const QByteArray port = base_.mid(base_.lastIndexOf(':'));
    // The targets are: no Command, Download with no Version, an unknown Command, the two files
    // asked for directly, and Version asked for outside the /korimo prefix.
    for (const QByteArray& target :
         {base_ + "/Update.asp", base_ + "/Update.asp?Command=Download", base_ + "/Update.asp?Command=Other",
          base_ + "/version.txt", base_ + "/Update.EXE",
          "http://127.0.0.1" + port.left(port.indexOf('/')) + "/Update.asp?Command=Version"}) {
        HttpClient client;
        EXPECT_THROW(client.get(target), HttpError) << target.toStdString();
        EXPECT_EQ(client.lastStatus(), 404) << target.toStdString();
    }
    // Download without an updater in the folder.
    HttpClient client;
    // No Update.EXE was written in this test, so even a well-formed Download has nothing to send.
    EXPECT_THROW(client.get(base_ + "/Update.asp?Command=Download&Version=2.0"), HttpError);
    EXPECT_EQ(client.lastStatus(), 404);
}

} // namespace
} // namespace korimo::net
