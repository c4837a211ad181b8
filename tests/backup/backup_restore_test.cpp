#include "backup/backup_restore.h"
#include "backup_fixture.h"
#include "data/connection_string.h"
#include "data/schema.h"
#include "peer_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

using namespace korimo;
using namespace korimo::backup;
using namespace korimo::testing;

namespace {

TEST(BackupFolder, IsTheChosenNameUpToTheMarker)
{
    const struct {
        QString chosen;
        QString folder;
    } cases[] = {
        {QStringLiteral("/home/u/bak/当前路径"), QStringLiteral("/home/u/bak/")},
        {QStringLiteral("/home/u/当前路径/当前路径"), QStringLiteral("/home/u/")},
        {QStringLiteral("/home/u/bak/当前路径.ljf"), QStringLiteral("/home/u/bak/")},
        {QStringLiteral("/home/u/bak/other"), QString()},
        {QStringLiteral("当前路径"), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(backupFolderFromChosenName(c.chosen), c.folder) << c.chosen.toStdString();
}

TEST(BackupTarget, AppendsTheNameWithoutASeparator)
{
    EXPECT_EQ(backupTargetFor(QStringLiteral("/mnt/bak/")), QStringLiteral("/mnt/bak/Data.mdb"));
    EXPECT_EQ(backupTargetFor(QStringLiteral("/mnt/bak")), QStringLiteral("/mnt/bakData.mdb"));
    EXPECT_EQ(keptCopyFor(QStringLiteral("/p/Data/Data.mdb")), QStringLiteral("/p/Data/Data.mdb.bak"));
}

class RestorableTest : public ::testing::Test {
protected:
    QString at(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(RestorableTest, OnlyKorimoDatabasesPass)
{
    makeDatabase(at(QStringLiteral("good.mdb")), {QStringLiteral("a")});
    writeAll(at(QStringLiteral("text.mdb")), "this is not a database\n");
    writeAll(at(QStringLiteral("empty.mdb")), QByteArray());
    {
        // A database of the right password without our tables.
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(at(QStringLiteral("other.mdb"))).constData(), &db);
        sqlite3_exec(db, "PRAGMA key = 'tundrave'; CREATE TABLE Other (x INTEGER);", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
    {
        // Our tables under another password.
        createDatabaseFile(at(QStringLiteral("foreign.mdb")), QStringLiteral("another"));
    }
    // A Korimo database cut short, as a copy broken off part-way would be.
    makeDatabase(at(QStringLiteral("big.mdb")), QStringList(400, QString(200, QLatin1Char('x'))));
    writeAll(at(QStringLiteral("cut.mdb")), readAll(at(QStringLiteral("big.mdb"))).left(3 * 1024));

    const struct {
        const char* name;
        bool restorable;
    } cases[] = {
        {"good.mdb", true},  {"big.mdb", true},      {"text.mdb", false}, {"empty.mdb", false},
        {"other.mdb", false}, {"foreign.mdb", false}, {"cut.mdb", false},  {"missing.mdb", false},
    };
    for (const auto& c : cases) {
        QString why;
        EXPECT_EQ(isRestorableDatabase(at(QLatin1String(c.name)), &why), c.restorable) << c.name;
        EXPECT_EQ(why.isEmpty(), c.restorable) << c.name << ": " << why.toStdString();
        // The check leaves no engine files of its own behind.
        EXPECT_FALSE(QFile::exists(at(QLatin1String(c.name)) + QStringLiteral("-wal"))) << c.name;
        EXPECT_FALSE(QFile::exists(at(QLatin1String(c.name)) + QStringLiteral("-shm"))) << c.name;
    }
}

class RestoreTest : public ::testing::Test {
protected:
    RestoreTest() { makeDatabase(folder.path(QStringLiteral("good.mdb")), {QStringLiteral("restored")}); }
    // The working file holds its rows, the program's connection still works on it, and nothing
    // of the restore is left behind.
    void expectUntouched()
    {
        EXPECT_EQ(notesIn(folder.dataFile()), QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
        for (const QString& name : namesIn(folder.dataFolder()))
            EXPECT_TRUE(name.startsWith(QStringLiteral("Data.mdb"))) << name.toStdString();
        EXPECT_FALSE(QFile::exists(keptCopyFor(folder.dataFile())));
        EXPECT_EQ(folder.closes, 0);
        ASSERT_TRUE(folder.conn.isConnected());
        EXPECT_NO_THROW(folder.conn.execute(QStringLiteral("update Comment set 天数 = 29")));
    }

    ProgramFolder folder;
};

TEST_F(RestoreTest, ReplacesTheWorkingFileAndKeepsTheOldOne)
{
    QString why;
    ASSERT_TRUE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb")), &why))
        << why.toStdString();
    EXPECT_EQ(folder.closes, 1);
    EXPECT_FALSE(folder.conn.isConnected());
    EXPECT_EQ(notesIn(folder.dataFile()), QStringList(QStringLiteral("restored")));
    EXPECT_EQ(notesIn(keptCopyFor(folder.dataFile())),
              QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
    EXPECT_EQ(namesIn(folder.dataFolder()),
              QStringList({QStringLiteral("Data.mdb"), QStringLiteral("Data.mdb.bak")}));
}

TEST_F(RestoreTest, ASecondRestoreReplacesTheKeptCopy)
{
    ASSERT_TRUE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb"))));
    makeDatabase(folder.path(QStringLiteral("third.mdb")), {QStringLiteral("third")});
    folder.conn.connect();
    ASSERT_TRUE(restoreDatabase(folder, folder.path(QStringLiteral("third.mdb"))));
    EXPECT_EQ(notesIn(folder.dataFile()), QStringList(QStringLiteral("third")));
    EXPECT_EQ(notesIn(keptCopyFor(folder.dataFile())), QStringList(QStringLiteral("restored")));
}

TEST_F(RestoreTest, WhileTheDemonstrationDataIsShownItTakesTheWorkingFileItself)
{
    folder.conn.disconnect();
    folder.demonstration = true;
    ASSERT_TRUE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb"))));
    EXPECT_EQ(notesIn(folder.dataFile()), QStringList(QStringLiteral("restored")));
    EXPECT_EQ(notesIn(keptCopyFor(folder.dataFile())),
              QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
}

TEST_F(RestoreTest, NotAKorimoDatabaseChangesNothing)
{
    writeAll(folder.path(QStringLiteral("text.mdb")), "plain text");
    QString why;
    EXPECT_FALSE(restoreDatabase(folder, folder.path(QStringLiteral("text.mdb")), &why));
    EXPECT_FALSE(why.isEmpty());
    expectUntouched();
}

TEST_F(RestoreTest, CopyFailingPartWayChangesNothing)
{
    FailingWriter writer(1000);
    EXPECT_FALSE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb"))));
    EXPECT_TRUE(writer.failed);
    expectUntouched();
}

// A second copy of the program still running on the replaced file would post into it (its
// edits lost with the old file), or play its log into the new one and damage it.
TEST_F(RestoreTest, AnotherRunningCopyOfTheProgramBlocksTheRestore)
{
    PeerProcess other;
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    ASSERT_EQ(other.exec(QStringLiteral("insert into Comment (说明) values ('theirs')")), QStringLiteral("ok"));
    QString why;
    EXPECT_FALSE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb")), &why));
    EXPECT_EQ(why, QStringLiteral("database is locked"));
    // Both copies go on with the working file as before.
    EXPECT_EQ(other.exec(QStringLiteral("insert into Comment (说明) values ('theirs later')")), QStringLiteral("ok"));
    folder.conn.execute(QStringLiteral("insert into Comment (说明) values ('mine')"));
    other.finish();
    EXPECT_EQ(notesIn(folder.dataFile()),
              QStringList({QStringLiteral("old 1"), QStringLiteral("old 2"), QStringLiteral("theirs"),
                           QStringLiteral("theirs later"), QStringLiteral("mine")}));
    EXPECT_FALSE(QFile::exists(keptCopyFor(folder.dataFile())));
    for (const QString& name : namesIn(folder.dataFolder()))
        EXPECT_TRUE(name.startsWith(QStringLiteral("Data.mdb"))) << name.toStdString();

    // Once the other copy has ended, the restore goes ahead.
    EXPECT_TRUE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb")), &why)) << why.toStdString();
    EXPECT_EQ(notesIn(folder.dataFile()), QStringList(QStringLiteral("restored")));
}

TEST_F(RestoreTest, AnotherConnectionOfTheProgramItselfBlocksTheRestore)
{
    Connection other;
    other.setConnectionString(BuildConnectionString(folder.dataFile()));
    other.execute(QStringLiteral("insert into Comment (说明) values ('pending')"));
    EXPECT_FALSE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb"))));
    other.disconnect();
    EXPECT_EQ(notesIn(folder.dataFile()),
              QStringList({QStringLiteral("old 1"), QStringLiteral("old 2"), QStringLiteral("pending")}));
    EXPECT_TRUE(folder.conn.isConnected());
}

TEST(Backup, ACopyThatFailsPartWayLeavesNothingAndTheProgramGoesOn)
{
    ProgramFolder folder;
    for (int i = 0; i < 300; ++i)
        folder.conn.execute(QStringLiteral("insert into Comment (说明) values ('%1')").arg(QString(200, QLatin1Char('x'))));
    QDir(folder.path(QString())).mkdir(QStringLiteral("bak"));
    QString why;
    {
        FileSizeLimit fullDisk(16 * 1024);
        EXPECT_FALSE(backupDatabase(folder, folder.path(QStringLiteral("bak/Data.mdb")), &why));
    }
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(namesIn(folder.path(QStringLiteral("bak"))).isEmpty());
    EXPECT_NO_THROW(folder.conn.execute(QStringLiteral("insert into Comment (说明) values ('after')")));
    EXPECT_EQ(notesIn(folder.dataFile()).size(), 303);
}

TEST(Backup, WhileTheDemonstrationDataIsShownItCopiesTheWorkingFile)
{
    ProgramFolder folder;
    folder.demonstration = true;
    QDir(folder.path(QString())).mkdir(QStringLiteral("bak"));
    ASSERT_TRUE(backupDatabase(folder, folder.path(QStringLiteral("bak/Data.mdb"))));
    EXPECT_EQ(notesIn(folder.path(QStringLiteral("bak/Data.mdb"))),
              QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
}

// On POSIX, closing any descriptor of a file drops every lock the process holds on it. A backup
// must never open the working file beside the program's connection: without its locks the
// program's log would be deleted under it by the next program that opens and closes the file.
TEST(Backup, TheProgramKeepsItsHoldOnTheWorkingFile)
{
    ProgramFolder folder;
    QDir(folder.path(QString())).mkdir(QStringLiteral("bak"));
    QString why;
    ASSERT_TRUE(backupDatabase(folder, folder.path(QStringLiteral("bak/Data.mdb")), &why))
        << why.toStdString();

    PeerProcess other;
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    ASSERT_EQ(other.exec(QStringLiteral("insert into Comment (说明) values ('theirs')")), QStringLiteral("ok"));
    ASSERT_EQ(other.close(), QStringLiteral("ok"));

    folder.conn.execute(QStringLiteral("insert into Comment (说明) values ('mine')"));
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    EXPECT_EQ(other.count(QStringLiteral("select * from Comment where 说明='mine'")), 1)
        << "the program's edit is seen by others";
    other.finish();
    folder.conn.disconnect();
    EXPECT_EQ(notesIn(folder.dataFile()),
              QStringList({QStringLiteral("old 1"), QStringLiteral("old 2"), QStringLiteral("theirs"),
                           QStringLiteral("mine")}));
    EXPECT_EQ(notesIn(folder.path(QStringLiteral("bak/Data.mdb"))),
              QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
}

} // namespace
