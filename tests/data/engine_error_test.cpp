// What the user reads when the database engine fails: for a failure she can meet and do something
// about, a first line in her words and the engine's own text after "原因：" on the next.
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/engine_error.h"
#include "error_of.h"
#include "file_size_limit.h"
#include "read_only_folder.h"
#include "temp_database.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace korimo;
using korimo::testing::errorOf;
using korimo::testing::FileSizeLimit;
using korimo::testing::ReadOnlyFolder;
using korimo::testing::TempDatabase;

namespace {

const QString kBigNote = QString(64 * 1024, QLatin1Char('x'));

QString insertBigNote(Connection& conn)
{
    return errorOf([&] { conn.execute(QStringLiteral("insert into Comment (说明) values ('%1')").arg(kBigNote)); });
}

QString connectError(const QString& connectionString)
{
    Connection conn;
    conn.setConnectionString(connectionString);
    return errorOf([&] { conn.connect(); });
}

} // namespace

TEST(EngineFailures, TheOnesSheCanMeetAreSaidInHerWordsWithTheEnginesReasonBelow)
{
    const struct {
        const char* what;
        std::function<QString(TempDatabase&)> fail;
        const char* expected;
    } cases[] = {
        {"a full disk",
         [](TempDatabase& db) {
             Connection conn;
             conn.setConnectionString(db.connectionString());
             // The file may grow no further: the engine's own full disk.
             conn.execute(QStringLiteral("PRAGMA max_page_count = ")
                          + conn.valueText(QStringLiteral("PRAGMA page_count")));
             return insertBigNote(conn);
         },
         "磁盘已满，数据不能写入。\n原因：database or disk is full"},
        {"a disk that refuses the write",
         [](TempDatabase& db) {
             Connection conn;
             conn.setConnectionString(db.connectionString());
             conn.connect();
             FileSizeLimit full(8 * 1024);
             return insertBigNote(conn);
         },
         "读写数据文件时出错，磁盘可能已满或已损坏。\n原因：disk I/O error"},
        {"a read-only folder",
         [](TempDatabase& db) {
             ReadOnlyFolder readOnly(db.folder());
             Connection conn;
             conn.setConnectionString(db.connectionString());
             conn.connect();
             return insertBigNote(conn);
         },
         "修改不能保存：数据文件或它所在的文件夹是只读的。\n原因：attempt to write a readonly database"},
        {"a file another connection writes to",
         [](TempDatabase& db) {
             Connection::setBusyWait(50);
             Connection other;
             other.setConnectionString(db.connectionString());
             other.beginTrans();
             other.execute(QStringLiteral("insert into Comment (说明) values ('theirs')"));
             Connection conn;
             conn.setConnectionString(db.connectionString());
             conn.connect();
             const QString refused = insertBigNote(conn);
             other.rollbackTrans();
             Connection::setBusyWait(2000);
             return refused;
         },
         "数据文件正被另一个程序使用，请稍后再试。\n原因：database is locked"},
        {"a missing file",
         [](TempDatabase& db) {
             QFile::remove(db.path());
             return connectError(db.connectionString()).replace(db.path(), QStringLiteral("<file>"));
         },
         "无法打开数据文件。\n原因：Could not find file '<file>'."},
        {"a file that is no database",
         [](TempDatabase& db) {
             QFile file(db.path());
             file.open(QIODevice::WriteOnly | QIODevice::Truncate);
             file.write(QByteArray(4096, 'x'));
             file.close();
             return connectError(db.connectionString());
         },
         "数据文件已损坏，或不是本系统的数据文件。\n原因：file is encrypted or is not a database"},
        // What she cannot act on stays in the engine's words.
        {"a day stored twice",
         [](TempDatabase& db) {
             Connection conn;
             conn.setConnectionString(db.connectionString());
             const QString day = QStringLiteral("insert into Heat (编号, 序号) values (1, 1)");
             conn.execute(day);
             return errorOf([&] { conn.execute(day); });
         },
         "UNIQUE constraint failed: Heat.编号, Heat.序号"},
    };
    for (const auto& c : cases) {
        TempDatabase db;
        EXPECT_EQ(c.fail(db).toStdString(), c.expected) << c.what;
    }
}

// Who says the reason inside a sentence of its own gets the engine's words in brackets, or the
// engine's text alone; who tells a held file from other failures asks the error, not its text.
TEST(EngineFailures, KeepTheirCodeAndTheEnginesText)
{
    const EngineError full(EngineError::kFull, QStringLiteral("database or disk is full"));
    EXPECT_EQ(reasonOf(full), QStringLiteral("磁盘已满，数据不能写入（database or disk is full）"));
    EXPECT_EQ(engineTextOf(full), QStringLiteral("database or disk is full"));
    EXPECT_FALSE(isLockedFailure(full));
    // An extended code counts as its primary one.
    const EngineError busy(EngineError::kBusy | (2 << 8), QStringLiteral("database is locked"));
    EXPECT_TRUE(isLockedFailure(busy));
    EXPECT_EQ(busy.code(), EngineError::kBusy);
    const Error own(QStringLiteral("文件不是本系统的数据文件。"));
    EXPECT_EQ(reasonOf(own), own.message());
    EXPECT_EQ(engineTextOf(own), own.message());
    EXPECT_FALSE(isLockedFailure(own));
}
