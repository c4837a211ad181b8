#include "core/error.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/schema.h"
#include "error_of.h"
#include "file_contents.h"
#include "peer_process.h"
#include "read_only_folder.h"
#include "temp_database.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

using namespace korimo;
using korimo::testing::errorOf;
using korimo::testing::namesIn;
using korimo::testing::readAll;
using korimo::testing::ReadOnlyFolder;
using korimo::testing::rowsIn;
using korimo::testing::TempDatabase;

namespace {

// A wrong key and a file that is no database look the same to the engine.
const QString kNotADatabase = QStringLiteral(
    "数据文件已损坏，或不是本系统的数据文件。\n原因：file is encrypted or is not a database");

QString connectError(const QString& connectionString, bool readOnly = false)
{
    Connection conn;
    conn.setReadOnly(readOnly);
    conn.setConnectionString(connectionString);
    try {
        conn.connect();
    } catch (const Error& e) {
        EXPECT_FALSE(conn.isConnected());
        return e.message();
    }
    return QStringLiteral("<connected>");
}

// How many descriptors of this process are open on the file: a connection that has opened it
// holds one.
int descriptorsOn(const QString& path)
{
    const std::filesystem::path file(QFile::encodeName(QFileInfo(path).canonicalFilePath()).toStdString());
    int count = 0;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code unreadable; // a descriptor closed meanwhile
        if (std::filesystem::read_symlink(fd.path(), unreadable) == file)
            ++count;
    }
    return count;
}

// Waits until the condition holds; false when it does not within 20 seconds, a safety net for a
// hanging test and not a measurement.
bool waitUntil(const std::function<bool()>& condition)
{
    QDeadlineTimer limit(20000);
    while (!condition()) {
        if (limit.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(ConnectionString, IsBuiltExactly)
{
    EXPECT_EQ(BuildConnectionString(QStringLiteral("/opt/korimo/Data/Data.mdb")),
              QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:database password=tundrave;"
                             "Data Source=/opt/korimo/Data/Data.mdb;Persist Security Info=False"));
}

TEST(ConnectionString, ParsesItsParts)
{
    const ConnectionParameters p = parseConnectionString(BuildConnectionString(QStringLiteral("/a b/数据.mdb")));
    EXPECT_EQ(p.provider, QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    EXPECT_EQ(p.password, QStringLiteral("tundrave"));
    EXPECT_EQ(p.dataSource, QStringLiteral("/a b/数据.mdb"));
}

// A folder may be named anything: the path comes back from the connection string exactly as it
// went in, whatever separators, keys or quotes it holds.
TEST(ConnectionString, EveryPathComesBackAsItWent)
{
    const char* const paths[] = {
        "/home/u/semi;colon/Data/Data.mdb",
        "/home/u/p;Data Source=/elsewhere/Data/Data.mdb",
        "/home/u/p;data source=/elsewhere;/Data/Data.mdb",
        "/home/u/a=b/Data/Data.mdb",
        "/home/u/\"quoted\" and 'single'/Data/Data.mdb",
        "/home/u/x;Persist Security Info=False/Data/Data.mdb",
        "/home/u/Data/Data.mdb;Persist Security Info=False",
        "/home/u/;Provider=Other;Jet OLEDB:database password=other;/Data.mdb",
        "/home/u/ blanks at both ends /Data/Data.mdb ",
        "/home/u/;;/Data/Data.mdb;",
        "/home/u/数据;备份=旧/Data/Data.mdb",
        "",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const ConnectionParameters p = parseConnectionString(BuildConnectionString(QString::fromUtf8(path)));
        EXPECT_EQ(p.dataSource.toStdString(), path);
        EXPECT_EQ(p.password.toStdString(), "tundrave");
        EXPECT_EQ(p.provider.toStdString(), "Microsoft.Jet.OLEDB.4.0");
    }
}

TEST(ConnectionString, DatabaseFilesLieUnderTheProgramFolder)
{
    EXPECT_EQ(dataFilePath(QStringLiteral("/opt/korimo/")), QStringLiteral("/opt/korimo/Data/Data.mdb"));
    EXPECT_EQ(demoDataFilePath(QStringLiteral("/opt/korimo/")), QStringLiteral("/opt/korimo/Data/Data_Demo.mdb"));
}

TEST(Connection, MissingFileFailsAndIsNeverCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Data.mdb"));
    EXPECT_EQ(connectError(BuildConnectionString(path)),
              QStringLiteral("无法打开数据文件。\n原因：Could not find file '%1'.").arg(path));
    EXPECT_FALSE(QFileInfo::exists(path));
}

// The working file of a folder whose name reads like a connection string is the one opened, and
// the file such a name points at is never touched.
TEST(Connection, OpensTheFileOfAFolderWhatEverItsNameHolds)
{
    QTemporaryDir root;
    QTemporaryDir elsewhere;
    const QString decoy = elsewhere.filePath(QStringLiteral("Data/Data.mdb"));
    const QString folders[] = {
        root.filePath(QStringLiteral("semi;colon")),
        root.filePath(QStringLiteral("p;Data Source=") + elsewhere.path()),
        root.filePath(QStringLiteral(" p;data source=") + elsewhere.path()
                      + QStringLiteral(";Persist Security Info=False ")),
    };
    ASSERT_TRUE(QDir().mkpath(QFileInfo(decoy).path()));
    createDatabaseFile(decoy, QLatin1String(kDatabasePassword));
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray decoyBefore = bytesOf(decoy);
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const QString path = folder + QStringLiteral("/Data/Data.mdb");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        createDatabaseFile(path, QLatin1String(kDatabasePassword));
        Connection conn;
        conn.setConnectionString(BuildConnectionString(path));
        try {
            conn.connect();
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        conn.execute(QStringLiteral("insert into Comment (天数) values (1)"));
        conn.disconnect();
        EXPECT_EQ(rowsIn(path, QStringLiteral("select * from Comment")), 1);
    }
    EXPECT_TRUE(bytesOf(decoy) == decoyBefore) << "the file the name points at was written";
    EXPECT_FALSE(QFileInfo::exists(decoy + QStringLiteral("-wal"))) << "the file the name points at was opened";
}

TEST(Connection, WrongPasswordFailsOnConnect)
{
    TempDatabase db;
    QString cs = db.connectionString();
    cs.replace(QStringLiteral("tundrave"), QStringLiteral("wrongpwd"));
    EXPECT_EQ(connectError(cs), kNotADatabase);
}

TEST(Connection, FilesThatAreNotDatabasesFailOnConnect)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.mdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_EQ(connectError(BuildConnectionString(text)), kNotADatabase);

    // An empty file would open as an empty database; it holds none of the program's tables.
    const QString empty = dir.filePath(QStringLiteral("empty.mdb"));
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(connectError(BuildConnectionString(empty)),
              QStringLiteral("数据文件已损坏，或不是本系统的数据文件。\n原因：Unrecognized database format '%1'.")
                  .arg(empty));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST(Connection, ConnectionStringCannotChangeWhileConnected)
{
    TempDatabase db;
    Connection conn;
    conn.setConnectionString(db.connectionString());
    conn.connect();
    EXPECT_THROW(conn.setConnectionString(QStringLiteral("x")), Error);
    conn.disconnect();
    EXPECT_NO_THROW(conn.setConnectionString(QStringLiteral("x")));
}

TEST(Connection, ReadOnlyConnectionRefusesEveryWrite)
{
    TempDatabase db;
    Connection conn;
    conn.setReadOnly(true);
    conn.setConnectionString(db.connectionString());
    conn.connect();
    Query q(conn);
    q.setSql(QStringLiteral("select * from Comment"));
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("天数")).setAsInteger(28);
    EXPECT_THROW(q.post(), Error);
    EXPECT_EQ(q.state(), Query::State::Insert);
    EXPECT_THROW(conn.execute(QStringLiteral("delete * from Heat where 编号=1")), Error);
}

// A working file that this process cannot write (its folder or the file itself is read-only, or
// both, as on a read-only medium) still opens, for reading: its rows are shown, nothing is made
// beside it, and every write is refused with a reason in the user's words.
TEST(Connection, AFileThatCannotBeWrittenOpensForReadingOnly)
{
    struct Case {
        const char* what;
        bool usedBefore; // opened by a session before (which leaves it logging ahead)
        bool folderReadOnly;
        bool fileReadOnly;
        const char* name = "Data.mdb";
    };
    const Case cases[] = {
        {"writable", true, false, false},
        {"folder read-only, file used before", true, true, false},
        {"folder read-only, file fresh", false, true, false},
        {"file read-only", true, false, true},
        {"folder and file read-only, file fresh", false, true, true},
        {"folder and file read-only, file used before", true, true, true},
        // The engine is given such a file by a name of the form "file:...?immutable=1".
        {"file read-only, named like such a name", true, false, true, "file:a?b#c%41;d=e&immutable=0.mdb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDatabase db(QString::fromUtf8(c.name));
        if (c.usedBefore) {
            Connection before;
            before.setConnectionString(db.connectionString());
            korimo::testing::storeCycle(before, QDate(2010, 1, 1), 2, QStringLiteral("kept"));
        }
        const QStringList names = namesIn(db.folder());
        const QByteArray bytes = readAll(db.path());
        const bool writable = !c.folderReadOnly && !c.fileReadOnly;
        std::optional<ReadOnlyFolder> readOnly;
        if (!writable)
            readOnly.emplace(c.folderReadOnly ? db.folder() : QString(),
                             c.fileReadOnly ? QStringList{db.path()} : QStringList{});
        {
            Connection conn;
            conn.setConnectionString(db.connectionString());
            try {
                conn.connect();
            } catch (const Error& e) {
                ADD_FAILURE() << e.message().toStdString();
                continue;
            }
            EXPECT_EQ(conn.isWritable(), writable);
            EXPECT_EQ(conn.valueText(QStringLiteral("select count(*) from Comment")).toStdString(),
                      c.usedBefore ? "1" : "0");
            const QString refused = errorOf(
                [&] { conn.execute(QStringLiteral("insert into Comment (天数) values (1)")); });
            if (writable)
                EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
            else
                EXPECT_TRUE(refused.startsWith(QStringLiteral("修改不能保存：数据文件或它所在的文件夹是只读的")))
                    << refused.toStdString();
        }
        if (!writable) {
            EXPECT_EQ(namesIn(db.folder()), names) << "nothing made beside it";
            EXPECT_TRUE(readAll(db.path()) == bytes);
        }
    }
}

TEST(Connection, DisconnectClosesQueriesAndRollsBack)
{
    TempDatabase db;
    Connection conn;
    conn.setConnectionString(db.connectionString());
    Query q(conn);
    q.setSql(QStringLiteral("select * from Comment"));
    q.open(); // connects first
    ASSERT_TRUE(conn.isConnected());
    conn.beginTrans();
    q.append();
    q.fieldByName(QStringLiteral("天数")).setAsInteger(5);
    q.post();
    EXPECT_EQ(q.recordCount(), 1);
    conn.disconnect();
    EXPECT_FALSE(q.isOpen());
    EXPECT_FALSE(conn.inTransaction());

    q.open();
    EXPECT_EQ(q.recordCount(), 0); // the uncommitted row was rolled back
}

TEST(Connection, CommitKeepsAndRollbackUndoesStatementsAndDeletes)
{
    TempDatabase db;
    Connection conn;
    conn.setConnectionString(db.connectionString());
    conn.execute(QStringLiteral("insert into Comment (天数) values (1)"));
    conn.execute(QStringLiteral("insert into Heat (编号, 序号) values (1, 1)"));

    Query cycles(conn);
    cycles.setSql(QStringLiteral("select * from Comment"));
    cycles.open();
    Query pub(conn);

    conn.beginTrans();
    pub.setSql(QStringLiteral("delete * from Heat where 编号=1"));
    pub.execSql();
    cycles.remove();
    conn.rollbackTrans();
    cycles.requery();
    EXPECT_EQ(cycles.recordCount(), 1);
    pub.setSql(QStringLiteral("select * from Heat"));
    pub.open();
    EXPECT_EQ(pub.recordCount(), 1);
    pub.close();

    conn.beginTrans();
    pub.setSql(QStringLiteral("delete * from Heat where 编号=1"));
    pub.execSql();
    cycles.remove();
    conn.commitTrans();
    cycles.requery();
    EXPECT_EQ(cycles.recordCount(), 0);
}

TEST(Schema, RecognisesKorimoDatabasesOnly)
{
    TempDatabase db;
    QString why;
    EXPECT_TRUE(isKorimoDatabase(db.path(), &why)) << why.toStdString();

    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.mdb"));
    createDatabaseFile(other, QStringLiteral("tundrave"));
    Connection conn;
    conn.setConnectionString(BuildConnectionString(other));
    conn.execute(QStringLiteral("drop table Heat"));
    conn.disconnect();
    EXPECT_FALSE(isKorimoDatabase(other, &why));
    EXPECT_EQ(why.toStdString(), "文件不是本系统的数据文件。");

    EXPECT_FALSE(isKorimoDatabase(dir.filePath(QStringLiteral("none.mdb")), &why));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("none.mdb"))));
}

TEST(Schema, NeverOverwritesAnExistingFile)
{
    TempDatabase db;
    EXPECT_THROW(createDatabaseFile(db.path(), QStringLiteral("tundrave")), Error);
    EXPECT_TRUE(isKorimoDatabase(db.path()));
}

TEST(Connection, ACopyThroughTheEngineHoldsEveryCommittedRowWhileTheFileStaysOpen)
{
    TempDatabase db;
    Connection conn;
    conn.setConnectionString(db.connectionString());
    Query q(conn);
    q.setSql(QStringLiteral("select * from Comment"));
    q.open();
    for (int i = 1; i <= 20; ++i) {
        q.append();
        q.fieldByName(QStringLiteral("天数")).setAsInteger(i);
        q.post();
    }
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    QFile(copy).open(QIODevice::WriteOnly); // an empty file made for it, as a backup does
    conn.backupTo(copy);
    EXPECT_TRUE(conn.isConnected());
    EXPECT_EQ(rowsIn(copy, QStringLiteral("select * from Comment")), 20);
    EXPECT_TRUE(isKorimoDatabase(copy));
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-journal")));

    // Rows not yet committed are not data yet: no copy in the middle of a transaction.
    conn.beginTrans();
    EXPECT_THROW(conn.backupTo(dir.filePath(QStringLiteral("second.mdb"))), Error);
    conn.rollbackTrans();
}

// Every running copy of the program holds its working file for as long as it is connected; a
// restore may replace the file only while no other copy holds it.
TEST(Connection, ExclusiveHoldIsRefusedWhileAnotherCopyHasTheFileOpen)
{
    TempDatabase db;
    Connection conn;
    conn.setConnectionString(db.connectionString());
    conn.connect();
    korimo::testing::PeerProcess other;
    ASSERT_EQ(other.open(db.path()), QStringLiteral("ok"));

    try {
        conn.lockExclusively();
        ADD_FAILURE() << "the hold was granted while another copy had the file open";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据文件正被另一个程序使用，请稍后再试。\n原因：database is locked"));
    }
    // Both go on as before.
    conn.execute(QStringLiteral("insert into Comment (说明) values ('mine')"));
    EXPECT_EQ(other.exec(QStringLiteral("insert into Comment (说明) values ('theirs')")), QStringLiteral("ok"));
    EXPECT_EQ(other.count(QStringLiteral("select * from Comment")), 2);

    ASSERT_EQ(other.close(), QStringLiteral("ok"));
    conn.lockExclusively();
    // Every committed row is in the file itself; no log is left to follow it.
    EXPECT_FALSE(QFile::exists(db.path() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFile::exists(db.path() + QStringLiteral("-shm")));
    ASSERT_EQ(other.setBusyWait(100), QStringLiteral("ok"));
    EXPECT_TRUE(other.open(db.path()).startsWith(QStringLiteral("error"))) << "nobody else gets in";

    conn.unlockExclusive();
    EXPECT_EQ(other.open(db.path()), QStringLiteral("ok"));
    EXPECT_EQ(other.count(QStringLiteral("select * from Comment")), 2);
    conn.execute(QStringLiteral("insert into Comment (说明) values ('after')"));
    EXPECT_EQ(other.count(QStringLiteral("select * from Comment")), 3);
}

// A copy of the program that starts while another one replaces the file waits for the file and
// must then work on the file that carries the name, not on the one that was replaced.
TEST(Connection, AConnectionThatWaitedWhileTheFileWasReplacedOpensTheNewFile)
{
    TempDatabase db;
    TempDatabase replacement(QStringLiteral("new.mdb"));
    {
        Connection r;
        r.setConnectionString(replacement.connectionString());
        r.execute(QStringLiteral("insert into Comment (说明) values ('new')"));
    }
    Connection holder;
    holder.setConnectionString(db.connectionString());
    holder.lockExclusively();

    Connection late;
    late.setConnectionString(db.connectionString());
    const int heldBefore = descriptorsOn(db.path());
    std::thread starting([&] {
        try {
            late.connect();
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    });
    // Once it has the old file open it waits for it: the file is replaced meanwhile.
    EXPECT_TRUE(waitUntil([&] { return descriptorsOn(db.path()) > heldBefore; }))
        << "the late connect never opened the file";
    ASSERT_EQ(::rename(QFile::encodeName(replacement.path()).constData(), QFile::encodeName(db.path()).constData()), 0);
    holder.disconnect();
    starting.join();

    ASSERT_TRUE(late.isConnected());
    Query q(late);
    q.setSql(QStringLiteral("select * from Comment"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("new"));
}

// The program starts opening its working file before anything else; the first connect takes the
// result over, a failure with the same message as a connect of its own.
TEST(Connection, AConnectBegunEarlierIsTakenOverWithItsResultOrItsError)
{
    TempDatabase db;
    {
        Connection::beginConnect(db.connectionString());
        Connection conn;
        conn.setConnectionString(db.connectionString());
        conn.connect();
        ASSERT_TRUE(conn.isConnected());
        conn.execute(QStringLiteral("insert into Comment (说明) values ('a')"));
    }
    EXPECT_EQ(rowsIn(db.path(), QStringLiteral("select * from Comment")), 1);

    const QString missing = BuildConnectionString(db.folder() + QStringLiteral("/missing.mdb"));
    const QString ownMessage = connectError(missing);
    EXPECT_EQ(ownMessage,
              QStringLiteral("无法打开数据文件。\n原因：Could not find file '%1/missing.mdb'.").arg(db.folder()));
    Connection::beginConnect(missing);
    Connection failing;
    failing.setConnectionString(missing);
    try {
        failing.connect();
        ADD_FAILURE() << "connected to a missing file";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), ownMessage);
    }
    EXPECT_FALSE(failing.isConnected());

    // Begun for one file, then another is asked for: the other one is opened.
    TempDatabase other(QStringLiteral("Other.mdb"));
    Connection::beginConnect(db.connectionString());
    Connection changed;
    changed.setConnectionString(other.connectionString());
    EXPECT_NO_THROW(changed.connect());
    changed.execute(QStringLiteral("insert into Comment (说明) values ('b')"));
    changed.disconnect();
    EXPECT_EQ(rowsIn(other.path(), QStringLiteral("select * from Comment")), 1);
    EXPECT_EQ(rowsIn(db.path(), QStringLiteral("select * from Comment")), 1);
}
