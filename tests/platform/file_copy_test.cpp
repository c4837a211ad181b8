/*
 * Tests the platform file helpers in one temporary folder. copyToTemporary and createTemporary
 * make a hidden file, readable and writable only by its owner, beside a target name;
 * publishNoReplace gives it the final name only if that name is free, replaceFile and
 * replaceKeeping rename it over an existing file, and removeTemporary deletes it. The fixture
 * writes a 200000-byte source so that a copy takes several writes. The tests check contents, the
 * names left in the folder, and that failures return an empty path or false with a reason in the
 * optional why string.
 */
#include "failing_writer.h"
#include "file_contents.h"
#include "platform/file_copy.h"
#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace korimo;
using korimo::testing::FailingWriter;
using korimo::testing::namesIn;
using korimo::testing::readAll;
using korimo::testing::writeAll;

namespace {

class FileCopyTest : public ::testing::Test {
protected:
    // Each byte is i*7 mod 251; for example, i = 40 gives 280 mod 251 = 29, so neighbouring bytes
    // differ and the pattern repeats only every 251 bytes.
    FileCopyTest()
    {
        // Larger than one copy buffer, so that a copy takes several writes.
        for (int i = 0; i < 200000; ++i)
            content.append(static_cast<char>(i * 7 % 251));
        writeAll(source, content);
    }
    QString at(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    // Declared after dir, so dir already exists when the path is built.
    QString source = dir.filePath(QStringLiteral("source.bin"));
    QByteArray content;
};

// A copy as the backup makes one: a temporary file beside the target, then the target's name.
TEST_F(FileCopyTest, PublishedCopyHasEveryByteAndLeavesNoTemporary)
{
    QString why;
    // An empty return means failure, with the reason in why.
    const QString temporary = platform::copyToTemporary(source, dir.path(), QStringLiteral("copy.bin"), &why);
    ASSERT_FALSE(temporary.isEmpty()) << why.toStdString();
    ASSERT_TRUE(platform::publishNoReplace(temporary, at(QStringLiteral("copy.bin")), &why)) << why.toStdString();
    EXPECT_EQ(readAll(at(QStringLiteral("copy.bin"))), content);
    // Only the two final names are left, so the temporary's name has gone and no other file was
    // made.
    EXPECT_EQ(namesIn(dir.path()), QStringList({QStringLiteral("copy.bin"), QStringLiteral("source.bin")}));
}

TEST_F(FileCopyTest, ExistingTargetIsNeverReplacedAndStaysAsItWas)
{
    writeAll(at(QStringLiteral("copy.bin")), "earlier");
    const QString temporary = platform::createTemporary(dir.path(), QStringLiteral("copy.bin"));
    ASSERT_FALSE(temporary.isEmpty());
    writeAll(temporary, "later");
    QString why;
    // The target already exists, so publishing must refuse and give a reason rather than overwrite
    // it.
    EXPECT_FALSE(platform::publishNoReplace(temporary, at(QStringLiteral("copy.bin")), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(readAll(at(QStringLiteral("copy.bin"))), QByteArray("earlier"));
    EXPECT_EQ(readAll(temporary), QByteArray("later")) << "left for the caller to remove";
}

TEST_F(FileCopyTest, NewTemporaryIsEmptyPrivateAndHidden)
{
    const QString temporary = platform::createTemporary(dir.path(), QStringLiteral("Data.mdb"));
    ASSERT_FALSE(temporary.isEmpty());
    // The name is a dot, the target name, another dot and more, so the file is hidden and its kind
    // can be told from its name.
    EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(QStringLiteral(".Data.mdb.")));
    EXPECT_EQ(QFileInfo(temporary).size(), 0);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &st), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QString why;
    // A folder that does not exist gives an empty path and a reason.
    EXPECT_TRUE(platform::createTemporary(at(QStringLiteral("no/such")), QStringLiteral("x"), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(FileCopyTest, WriteFailingPartWayLeavesNothing)
{
    // The test expects writes made while writer exists to stop after 70000 bytes, as the checks on
    // written and failed below show.
    FailingWriter writer(70000);
    QString why;
    EXPECT_TRUE(platform::copyToTemporary(source, dir.path(), QStringLiteral("copy.bin"), &why).isEmpty());
    EXPECT_TRUE(writer.failed);
    EXPECT_EQ(writer.written, 70000u);
    // The reason must include the system's own text for a full disk.
    EXPECT_TRUE(why.contains(QString::fromLocal8Bit(strerror(ENOSPC)))) << why.toStdString();
    // Only the source is left, so the part-written temporary was removed as well.
    EXPECT_EQ(namesIn(dir.path()), QStringList(QStringLiteral("source.bin")));
}

TEST_F(FileCopyTest, FailuresReportWhy)
{
    struct Case {
        const char* what;
        QString source;
        QString folder;
    };
    // Three ways to fail before any copy is made: no source, no folder, and a source that is a
    // folder.
    const Case cases[] = {
        {"missing source", at(QStringLiteral("none.bin")), dir.path()},
        {"missing folder", source, at(QStringLiteral("no/such"))},
        {"source is a folder", dir.path(), dir.path()},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_TRUE(platform::copyToTemporary(c.source, c.folder, QStringLiteral("copy.bin"), &why).isEmpty())
            << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
        // No case may leave a temporary behind.
        EXPECT_EQ(namesIn(dir.path()), QStringList(QStringLiteral("source.bin"))) << c.what;
    }
}

TEST_F(FileCopyTest, TemporaryCopyIsPrivateAndComplete)
{
    const QString temporary = platform::copyToTemporary(source, dir.path(), QStringLiteral("Data.mdb"));
    ASSERT_FALSE(temporary.isEmpty());
    EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(QStringLiteral(".Data.mdb.")));
    EXPECT_EQ(readAll(temporary), content);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(temporary).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileCopyTest, ReplaceFileSwapsContentInOneStep)
{
    writeAll(at(QStringLiteral("target.bin")), "old");
    const QString temporary = platform::copyToTemporary(source, dir.path(), QStringLiteral("target.bin"));
    // After the rename, the temporary's path no longer exists.
    ASSERT_TRUE(platform::replaceFile(temporary, at(QStringLiteral("target.bin"))));
    EXPECT_EQ(readAll(at(QStringLiteral("target.bin"))), content);
    EXPECT_FALSE(QFile::exists(temporary));
    // A source that does not exist gives false and leaves the target's content as it was.
    EXPECT_FALSE(platform::replaceFile(at(QStringLiteral("gone.bin")), at(QStringLiteral("target.bin"))));
    EXPECT_EQ(readAll(at(QStringLiteral("target.bin"))), content);
}

TEST_F(FileCopyTest, ReplacingKeepsTheOldFileUnderTheKeptName)
{
    writeAll(at(QStringLiteral("target.bin")), "old");
    writeAll(at(QStringLiteral("target.bin.bak")), "older");
    writeAll(at(QStringLiteral("new.bin")), "new");
    QString why;
    // New goes to the target, and the old target goes to the kept name, replacing the earlier kept
    // file whose content was "older".
    ASSERT_TRUE(platform::replaceKeeping(at(QStringLiteral("new.bin")), at(QStringLiteral("target.bin")),
                                         at(QStringLiteral("target.bin.bak")), &why))
        << why.toStdString();
    EXPECT_EQ(readAll(at(QStringLiteral("target.bin"))), QByteArray("new"));
    EXPECT_EQ(readAll(at(QStringLiteral("target.bin.bak"))), QByteArray("old"));
    EXPECT_EQ(
        namesIn(dir.path()),
        QStringList({QStringLiteral("source.bin"), QStringLiteral("target.bin"), QStringLiteral("target.bin.bak")}));

    // A replacement that is not there changes nothing.
    EXPECT_FALSE(platform::replaceKeeping(at(QStringLiteral("gone.bin")), at(QStringLiteral("target.bin")),
                                          at(QStringLiteral("target.bin.bak")), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(readAll(at(QStringLiteral("target.bin"))), QByteArray("new"));
    EXPECT_EQ(readAll(at(QStringLiteral("target.bin.bak"))), QByteArray("old"));
    // After the failed call the folder still holds only its three files.
    EXPECT_EQ(namesIn(dir.path()).size(), 3);
}

// The replaced file is never opened: a program that holds it keeps its locks and its data.
TEST_F(FileCopyTest, ReplacingLeavesTheOldFileToWhoeverHoldsIt)
{
    writeAll(at(QStringLiteral("target.bin")), "old");
    QFile held(at(QStringLiteral("target.bin")));
    // The handle is opened before the replacement and kept open through it.
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    writeAll(at(QStringLiteral("new.bin")), "new");
    ASSERT_TRUE(platform::replaceKeeping(at(QStringLiteral("new.bin")), at(QStringLiteral("target.bin")),
                                         at(QStringLiteral("kept.bin"))));
    // The handle follows the renamed file, so these bytes land in the kept file after its first
    // three bytes, "old", and the new target is not touched.
    held.seek(3);
    held.write(" and more");
    held.close();
    EXPECT_EQ(readAll(at(QStringLiteral("kept.bin"))), QByteArray("old and more"));
    EXPECT_EQ(readAll(at(QStringLiteral("target.bin"))), QByteArray("new"));
}

// A temporary file is on the pending-deletions list, with the side files of its kind, for as long
// as it has its temporary name: a kill at any moment leaves nothing that the next start keeps.
// Once it has its final name, or is removed, it is off the list again.
TEST_F(FileCopyTest, ATemporaryFileIsOnThePendingDeletionsListWhileItHasItsTemporaryName)
{
    // listed maps each path on the list that begins with the temporary's path to what follows it:
    // the temporary itself gives an empty string, and a "-wal" file beside it gives "-wal".
    const platform::PendingDeletions list(platform::defaultPendingDeletionsFile());
    const auto listed = [&](const QString& temporary) {
        QStringList names;
        for (const QString& path : list.paths())
            if (path.startsWith(temporary))
                names << path.mid(temporary.size());
        return names;
    };
    // A database temporary is listed together with its three side files.
    const QStringList database = {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                  QStringLiteral("-journal")};
    const struct {
        const char* how;
        std::function<void(const QString&)> finish;
    } cases[] = {
        {"published",
         [&](const QString& t) { EXPECT_TRUE(platform::publishNoReplace(t, at(QStringLiteral("published.mdb")))); }},
        {"renamed over a file", [&](const QString& t) { EXPECT_TRUE(platform::replaceFile(t, source)); }},
        {"replacing a file that is kept",
         [&](const QString& t) { EXPECT_TRUE(platform::replaceKeeping(t, source, at(QStringLiteral("kept.mdb")))); }},
        {"removed", [&](const QString& t) { platform::removeTemporary(t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The Database kind is what brings the side files onto the list; why is passed as nullptr.
        const QString temporary = platform::createTemporary(dir.path(), QStringLiteral("Data.mdb"), nullptr,
                                                            platform::Temporary::Database);
        ASSERT_FALSE(temporary.isEmpty());
        EXPECT_EQ(listed(temporary), database);
        // Each way of finishing must take the temporary and its side files off the list.
        c.finish(temporary);
        EXPECT_TRUE(listed(temporary).isEmpty());
    }
    // A plain file brings nothing along; a copy is listed as well.
    const QString copy = platform::copyToTemporary(source, dir.path(), QStringLiteral("chart.jpg"));
    // A plain copy is listed only under its own path.
    EXPECT_EQ(listed(copy), QStringList(QString()));
    platform::removeTemporary(copy);
    // Nothing under the folder may still be listed.
    EXPECT_TRUE(listed(dir.path()).isEmpty());
    // No hidden temporary may be left in the folder.
    for (const QString& name : namesIn(dir.path()))
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

} // namespace
