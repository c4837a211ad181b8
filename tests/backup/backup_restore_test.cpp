#include "backup/backup_restore.h"
#include "backup_fixture.h"
#include "data/connection_string.h"
#include "data/schema.h"
#include "peer_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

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
    ASSERT_TRUE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb")), &why)) << why.toStdString();
    EXPECT_EQ(folder.closes, 1);
    EXPECT_FALSE(folder.conn.isConnected());
    EXPECT_EQ(notesIn(folder.dataFile()), QStringList(QStringLiteral("restored")));
    EXPECT_EQ(notesIn(keptCopyFor(folder.dataFile())), QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
    EXPECT_EQ(namesIn(folder.dataFolder()), QStringList({QStringLiteral("Data.mdb"), QStringLiteral("Data.mdb.bak")}));
}

// A copy of a Data folder taken after a crash: the rows committed last are still in the log
// beside the file, where every reader of the file sees them. The restore brings them back and
// leaves the chosen file and its log as they were.
TEST_F(RestoreTest, RowsCommittedIntoTheChosenFilesLogAreRestoredAndTheFileIsLeftAlone)
{
    const QString chosen = folder.path(QStringLiteral("copied/Data.mdb"));
    QDir(folder.path(QString())).mkdir(QStringLiteral("copied"));
    makeDatabase(chosen, {QStringLiteral("in the file")});
    PeerProcess writer;
    ASSERT_EQ(writer.open(chosen), QStringLiteral("ok"));
    for (const char* note : {"36.50", "36.55", "36.60"})
        ASSERT_EQ(writer.exec(QStringLiteral("insert into Comment (说明) values ('%1')").arg(QLatin1String(note))),
                  QStringLiteral("ok"));
    writer.kill();
    ASSERT_TRUE(QFileInfo(chosen + QStringLiteral("-wal")).size() > 0);
    const QByteArray file = readAll(chosen);
    const QByteArray log = readAll(chosen + QStringLiteral("-wal"));

    QString why;
    ASSERT_TRUE(restoreDatabase(folder, chosen, &why)) << why.toStdString();
    EXPECT_EQ(notesIn(folder.dataFile()).join(u',').toStdString(), "in the file,36.50,36.55,36.60");
    EXPECT_EQ(readAll(chosen), file);
    EXPECT_EQ(readAll(chosen + QStringLiteral("-wal")), log);
    EXPECT_EQ(namesIn(folder.dataFolder()), QStringList({QStringLiteral("Data.mdb"), QStringLiteral("Data.mdb.bak")}));
}

// The working file itself chosen as the backup: its rows still in the log are restored too.
TEST_F(RestoreTest, TheWorkingFileItselfIsRestoredWithEveryCommittedRow)
{
    folder.conn.execute(QStringLiteral("insert into Comment (说明) values ('typed this morning')"));
    ASSERT_TRUE(QFileInfo(folder.dataFile() + QStringLiteral("-wal")).size() > 0);
    QString why;
    ASSERT_TRUE(restoreDatabase(folder, folder.dataFile(), &why)) << why.toStdString();
    EXPECT_EQ(notesIn(folder.dataFile()).join(u',').toStdString(), "old 1,old 2,typed this morning");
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
    EXPECT_EQ(notesIn(keptCopyFor(folder.dataFile())), QStringList({QStringLiteral("old 1"), QStringLiteral("old 2")}));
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

// The chosen file is read by the restore helper, in a process of its own: a file that crashes
// the database engine, or anything a Korimo database does not hold, refuses the restore and
// leaves the program and its working file as they were.
TEST_F(RestoreTest, OnlyKorimoDataIsRestored)
{
    const auto engine = [&](const char* name, const char* sql) {
        const QString path = folder.path(QLatin1String(name));
        makeDatabase(path, {QStringLiteral("chosen")});
        Connection c;
        c.setConnectionString(BuildConnectionString(path));
        EXPECT_NO_THROW(c.execute(QString::fromUtf8(sql))) << name;
        return path;
    };
    makeDatabase(folder.path(QStringLiteral("big.mdb")), QStringList(400, QString(200, QLatin1Char('x'))));
    writeAll(folder.path(QStringLiteral("cut.mdb")), readAll(folder.path(QStringLiteral("big.mdb"))).left(3 * 1024));
    writeAll(folder.path(QStringLiteral("text.mdb")), "this is not a database\n");
    createDatabaseFile(folder.path(QStringLiteral("foreign.mdb")), QStringLiteral("another"));
    const QString cases[] = {
        // Crashes the database engine as soon as the schema is read.
        engine("crash.mdb",
               "PRAGMA writable_schema = ON; INSERT INTO sqlite_master "
               "VALUES ('table', 't1', 't1', 0, 'CREATE TABLE t1 AS SELECT 1');"),
        engine("trigger.mdb",
               "CREATE TRIGGER wipe AFTER UPDATE ON Heat BEGIN "
               "DELETE FROM Heat; DELETE FROM Comment; END;"),
        engine("columns.mdb", "ALTER TABLE Comment ADD COLUMN x;"),
        engine("virtual.mdb",
               "DROP TABLE Comment; "
               "CREATE VIRTUAL TABLE Comment USING fts4(编号, 起始日期, 天数, 说明);"),
        folder.path(QStringLiteral("cut.mdb")),
        folder.path(QStringLiteral("text.mdb")),
        folder.path(QStringLiteral("foreign.mdb")),
    };
    for (const QString& source : cases) {
        QString why;
        EXPECT_FALSE(restoreDatabase(folder, source, &why)) << source.toStdString();
        EXPECT_FALSE(why.isEmpty()) << source.toStdString();
        expectUntouched();
    }
    // A big one of the program's own goes through, every row of it.
    QString why;
    EXPECT_TRUE(restoreDatabase(folder, folder.path(QStringLiteral("big.mdb")), &why)) << why.toStdString();
    EXPECT_EQ(notesIn(folder.dataFile()).size(), 400);
    EXPECT_TRUE(isKorimoDatabase(folder.dataFile()));
}

// Whatever becomes of the restore helper, the program goes on and no file is left behind.
TEST_F(RestoreTest, AHelperThatCrashesHangsOrFailsChangesNothing)
{
    const struct {
        const char* what;
        const char* script;
    } cases[] = {
        {"crash", "#!/bin/sh\nprintf x > \"$2\"\nkill -SEGV $$\n"},
        {"hang", "#!/bin/sh\nprintf x > \"$2\"\nexec sleep 30\n"},
        {"failure", "#!/bin/sh\necho 'not a Korimo database' >&2\nexit 1\n"},
    };
    for (const auto& c : cases) {
        const QString helper = folder.path(QStringLiteral("helper.sh"));
        QFile::remove(helper);
        writeAll(helper, c.script);
        QFile(helper).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setRestoreHelper(helper, 500);
        QString why;
        EXPECT_FALSE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb")), &why)) << c.what;
        EXPECT_FALSE(why.isEmpty()) << c.what;
        expectUntouched();
    }
    useTheRestoreHelper();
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
    EXPECT_EQ(why.toStdString(), "另一个正在运行的本系统程序打开着数据文件，请先关闭它。");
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

// Only another running copy is told as one: a working file that does not open at all (damaged
// while the demonstration data was shown) fails the restore with its own reason and stays as it
// was.
TEST_F(RestoreTest, AWorkingFileThatDoesNotOpenIsNotToldAsHeldByAnotherCopy)
{
    folder.conn.disconnect();
    folder.demonstration = true;
    const QByteArray damaged(8192, 'x');
    writeAll(folder.dataFile(), damaged);
    QString why;
    EXPECT_FALSE(restoreDatabase(folder, folder.path(QStringLiteral("good.mdb")), &why));
    EXPECT_EQ(why.toStdString(),
              "无法替换数据文件（数据文件已损坏，或不是本系统的数据文件（file is encrypted or is not a database））。");
    EXPECT_EQ(readAll(folder.dataFile()), damaged);
    EXPECT_EQ(namesIn(folder.dataFolder()), QStringList(QStringLiteral("Data.mdb")));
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
        folder.conn.execute(
            QStringLiteral("insert into Comment (说明) values ('%1')").arg(QString(200, QLatin1Char('x'))));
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

// A data folder shared with others stays readable by them through a backup and a restore.
TEST(FileModes, ABackupTakesTheWorkingFilesModeAndARestoreKeepsIt)
{
    for (const mode_t mode : {0600u, 0640u, 0664u}) {
        ProgramFolder folder;
        ASSERT_EQ(::chmod(QFile::encodeName(folder.dataFile()).constData(), mode), 0);
        QDir(folder.path(QString())).mkdir(QStringLiteral("bak"));
        const QString copy = folder.path(QStringLiteral("bak/Data.mdb"));
        ASSERT_TRUE(backupDatabase(folder, copy));
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;

        ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0600), 0);
        ASSERT_TRUE(restoreDatabase(folder, copy));
        ASSERT_EQ(::stat(QFile::encodeName(folder.dataFile()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    }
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
    ASSERT_TRUE(backupDatabase(folder, folder.path(QStringLiteral("bak/Data.mdb")), &why)) << why.toStdString();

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
