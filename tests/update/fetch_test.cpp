/*
 * Tests the network side of the update channel. FetchText runs against a local TestHttpServer
 * scripted per case, including the byte and time limits of a version query. HttpClient must refuse
 * an oversized announced body, and TVexorUpdate must store its properties and refuse to download
 * without a known newest version. Each test builds its own server whose handler writes a raw
 * answer, then checks both what the caller got and the requests the server recorded. The expected
 * results show that FetchText returns a 200 or 204 body unchanged and returns the text "0" for
 * every failure, redirects included.
 */
#include "core/error.h"
#include "net/http_client.h"
#include "qt_printers.h"
#include "scripted_dialogs.h"
#include "test_http_server.h"
#include "update/fetch.h"
#include "update/version.h"
#include "update/vexor_update.h"

#include <QVariant>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace korimo::update {
namespace {

using korimo::testing::TestHttpServer;

// One scripted exchange: the name labels the gtest instance, answer is written verbatim by the
// server, and result is what FetchText must return for it.
struct FetchCase {
    const char* name;
    QByteArray answer; // raw bytes the service sends
    QByteArray result;
};

// Lets gtest print a failing case by its name instead of dumping the byte arrays.
void PrintTo(const FetchCase& c, std::ostream* os)
{
    *os << c.name;
}

class FetchTextTest : public ::testing::TestWithParam<FetchCase> { };

TEST_P(FetchTextTest, ReturnsTheBodyOrZero)
{
    // Copied into a local that outlives the server, because the handler lambda captures it by
    // reference.
    const QByteArray answer = GetParam().answer;
    TestHttpServer server([&](const TestHttpServer::Request&, TestHttpServer::Connection& c) { c.send(answer); });
    const QByteArray url = server.url("/Update.asp?Command=Version");
    EXPECT_EQ(FetchText(url), GetParam().result);

    // One request, with the Referer the service expects; a fresh client never sends cookies.
    const auto requests = server.requests();
    // Exactly one request, so FetchText must not retry, not even in the cases that end in "0".
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, QByteArray("/Update.asp?Command=Version"));
    // The Referer is the scheme plus the server host, with no path and no query.
    EXPECT_EQ(requests[0].header("Referer"), "http://" + server.host());
    EXPECT_TRUE(requests[0].header("Cookie").isEmpty());
}

// A 200 or 204 answer gives its body byte for byte, keeping blanks, CRLF and non-ASCII bytes, and
// an empty body stays empty. Any other status, a Location header even on 200, a body shorter than
// its Content-Length, or a non-HTTP answer gives "0". CookieAnswer shows that Set-Cookie alone
// does not fail the query.
INSTANTIATE_TEST_SUITE_P(
    Answers, FetchTextTest,
    ::testing::Values(FetchCase{"Ok", TestHttpServer::answer(200, "2.1"), "2.1"},
                      FetchCase{"ByteForByte", TestHttpServer::answer(200, " 2.1\r\n"), " 2.1\r\n"},
                      FetchCase{"GbkBody", TestHttpServer::answer(200, "\xb0\xe6 3"), "\xb0\xe6 3"},
                      FetchCase{"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", ""},
                      FetchCase{"EmptyOk", TestHttpServer::answer(200, ""), ""},
                      FetchCase{"NotFound", TestHttpServer::answer(404, "missing"), "0"},
                      FetchCase{"ServerError", TestHttpServer::answer(500, "oops"), "0"},
                      FetchCase{"Redirect", TestHttpServer::answer(302, "", "Location: /elsewhere\r\n"), "0"},
                      FetchCase{"OkWithLocation", TestHttpServer::answer(200, "2.1", "Location: /x\r\n"), "0"},
                      FetchCase{"CutShort", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n2.1", "0"},
                      FetchCase{"Garbage", "not http at all\r\n\r\n", "0"},
                      FetchCase{"CookieAnswer", TestHttpServer::answer(200, "2.2", "Set-Cookie: a=1\r\n"), "2.2"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FetchText, NoServerGivesZero)
{
    // closedPort gives a port nothing listens on, so the connection is refused and FetchText must
    // return "0" instead of throwing.
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(TestHttpServer::closedPort())
        + "/Update.asp?Command=Version";
    EXPECT_EQ(FetchText(url), QByteArray("0"));
}

// A version text is a few bytes: a server that sends more must not make the program read it all.
TEST(FetchText, AnAnswerOverTheLimitGivesZero)
{
    // Three ways over the 65536-byte limit: a 1 << 20 = 1048576 byte body announced in
    // Content-Length, the same amount with no length and read until close, and 65537 bytes, one
    // over.
    const struct {
        const char* what;
        QByteArray head;
        int bodyBytes;
    } cases[] = {
        {"announced", "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n", 1 << 20},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", 1 << 20},
        {"just over", "HTTP/1.1 200 OK\r\nContent-Length: 65537\r\n\r\n", 65537},
    };
    // A fresh server per case keeps each case's connection and recorded requests apart.
    for (const auto& c : cases) {
        TestHttpServer server([&](const TestHttpServer::Request&, TestHttpServer::Connection& connection) {
            connection.send(c.head + QByteArray(c.bodyBytes, '9'));
        });
        EXPECT_EQ(FetchText(server.url("/Update.asp?Command=Version")), QByteArray("0")) << c.what;
    }
    // The boundary itself: a body of exactly 65536 bytes comes back whole, so the limit is
    // inclusive.
    TestHttpServer exact([](const TestHttpServer::Request&, TestHttpServer::Connection& connection) {
        connection.send(TestHttpServer::answer(200, QByteArray(65536, '9')));
    });
    EXPECT_EQ(FetchText(exact.url("/Update.asp?Command=Version")).size(), 65536) << "the limit itself is allowed";
}

// However slowly the bytes come, the whole answer has one time limit.
TEST(FetchText, ASlowAnswerGivesZeroWhenItsTimeIsUp)
{
    // Atomic because the handler counts bytes while the test reads the count after FetchText
    // returns.
    std::atomic<int> sent{0};
    TestHttpServer server([&](const TestHttpServer::Request&, TestHttpServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n");
        // One byte every 100 ms: each read is quick, the whole answer would take 5 s.
        for (int i = 0; i < 50 && connection.send("9"); ++i) {
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    FetchLimits limits;
    // With answerMs at 1000 and one byte per 100 ms, about 10 of the 50 bytes go out before time
    // is up. The check below allows up to 19 for timing slack, far under the 50 that a per-read
    // timeout would let through.
    limits.answerMs = 1000;
    EXPECT_EQ(FetchText(server.url("/Update.asp?Command=Version"), limits), QByteArray("0"));
    EXPECT_LT(sent.load(), 20) << "the query ended long before the last byte";
}

TEST(HttpClient, ABodyAnnouncedOverTheLimitIsNotRead)
{
    // Content-Length announces 10737418240 bytes (10 GiB), against a body limit of 64 KiB.
    std::atomic<std::int64_t> trickled{0};
    TestHttpServer server([&](const TestHttpServer::Request&, TestHttpServer::Connection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: 10737418240\r\n\r\n");
        trickled = connection.trickle();
    });
    net::HttpClient client;
    client.setBodyLimit(64 * 1024);
    std::int64_t read = 0;
    // onWork reports bytes received, so read staying 0 shows that no body progress was reported
    // before get threw.
    client.onWork = [&](std::int64_t received) { read = received; };
    EXPECT_THROW(client.get(server.url("/big")), net::HttpError);
    EXPECT_EQ(read, 0);
}

TEST(TVexorUpdate, StartsEmptyWithUnknownNewestVersion)
{
    TVexorUpdate checker;
    EXPECT_TRUE(checker.Version().isEmpty());
    EXPECT_TRUE(checker.VersionURL().isEmpty());
    EXPECT_TRUE(checker.DownloadURL().isEmpty());
    // Before any query the newest version is "0", the same text FetchText gives for a failure.
    EXPECT_EQ(checker.NewestVersion(), QByteArray("0"));
    checker.SetVersion(QStringLiteral("2.0"));
    checker.SetVersionURL(QStringLiteral("http://h/v"));
    checker.SetDownloadURL(QStringLiteral("http://h/d?<VERSION>"));
    // Reading through QObject::property returns what the setters stored, so all three are exposed
    // as Qt properties.
    EXPECT_EQ(checker.property("Version").toString(), QStringLiteral("2.0"));
    EXPECT_EQ(checker.property("VersionURL").toString(), QStringLiteral("http://h/v"));
    EXPECT_EQ(checker.property("DownloadURL").toString(), QStringLiteral("http://h/d?<VERSION>"));
}

TEST(TVexorUpdate, EveryQueryOverwritesTheNewestVersion)
{
    int calls = 0;
    // One answer per query in turn: 200 "2.1", then 404, then 200 with an empty body.
    TestHttpServer server([&](const TestHttpServer::Request&, TestHttpServer::Connection& c) {
        ++calls;
        c.send(calls == 1       ? TestHttpServer::answer(200, "2.1")
                   : calls == 2 ? TestHttpServer::answer(404, "")
                                : TestHttpServer::answer(200, ""));
    });
    TVexorUpdate checker;
    checker.SetVersionURL(QString::fromLatin1(server.url("/Update.asp?Command=Version")));
    EXPECT_EQ(checker.GetNewestVersion(), QByteArray("2.1"));
    EXPECT_EQ(checker.NewestVersion(), QByteArray("2.1"));
    // A failed query replaces the stored 2.1 with "0", so nothing from an earlier success
    // survives.
    EXPECT_EQ(checker.GetNewestVersion(), QByteArray("0"));
    EXPECT_EQ(checker.NewestVersion(), QByteArray("0"));
    // An empty 200 body is stored as empty, not as "0", so an empty answer and a failed query stay
    // distinct.
    EXPECT_EQ(checker.GetNewestVersion(), QByteArray(""));
    EXPECT_EQ(checker.NewestVersion(), QByteArray(""));
}

// DownloadUpdate refuses to run before a successful version query: on a fresh checker, after a
// failed query and after the service answered "0". No window opens and nothing is requested.
class DownloadUpdateRefusal : public ::testing::TestWithParam<int> { };

TEST_P(DownloadUpdateRefusal, RaisesTheNotCheckedError)
{
    const int versionStatus = GetParam();
    TestHttpServer server([&](const TestHttpServer::Request& r, TestHttpServer::Connection& c) {
        if (r.path.contains("Command=Version"))
            c.send(TestHttpServer::answer(versionStatus, "0"));
        else
            c.send(TestHttpServer::answer(200, "updater"));
    });
    korimo::testing::ScriptedDialogs dialogs;
    TVexorUpdate checker;
    checker.SetVersion(QStringLiteral("2.0"));
    checker.SetVersionURL(QString::fromLatin1(server.url("/Update.asp?Command=Version")));
    checker.SetDownloadURL(QString::fromLatin1(server.url("/Update.asp?Command=Download&Version=<VERSION>")));
    // Status 0 makes no query at all. 404 and 200 both leave NewestVersion at "0", the 200 case
    // because its body is "0".
    if (versionStatus != 0) {
        EXPECT_EQ(checker.GetNewestVersion(), QByteArray("0"));
    }

    try {
        checker.DownloadUpdate();
        FAIL() << "DownloadUpdate ran without a known newest version";
    } catch (const korimo::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("还没有检查最新版本"));
    }
    // No dialog and no download request, so the refusal comes before either.
    EXPECT_TRUE(dialogs.shown().empty());
    for (const auto& request : server.requests())
        EXPECT_FALSE(request.path.contains("Command=Download"));
}

// 0: no query at all; 404: failed query; 200: the service answered "0".
INSTANTIATE_TEST_SUITE_P(Queries, DownloadUpdateRefusal, ::testing::Values(0, 404, 200));

} // namespace
} // namespace korimo::update
