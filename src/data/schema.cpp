#include "data/schema.h"

#include "core/error.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/engine_error.h"
#include "data/statement.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// sqlite3_key(), which takes a raw key without it ever becoming the text of a statement.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace korimo {
namespace {

// Comment.编号 is AUTOINCREMENT so that an id is never used twice: day records left behind by a
// deleted cycle can never attach to a new one. Dates are REAL day counts since 1899-12-30.
const char* const kSchema = R"sql(
CREATE TABLE Comment (
  编号 INTEGER PRIMARY KEY AUTOINCREMENT,
  起始日期 DATETIME,
  天数 INTEGER,
  说明 TEXT
);
CREATE TABLE Heat (
  编号 INTEGER,
  序号 INTEGER,
  日期 DATETIME,
  体温 FLOAT,
  月经 TEXT DEFAULT '－',
  同房 TEXT DEFAULT '－',
  备注 TEXT
);
CREATE UNIQUE INDEX Heat_Day ON Heat (编号, 序号);
)sql";

} // namespace

namespace {

// Makes the file and its tables; key keys the open handle before anything is written.
template <class Key> void makeDatabaseFile(const QString& path, Key&& key)
{
    // An empty file, as a temporary-file helper makes one, holds nothing to lose.
    if (QFileInfo::exists(path) && QFileInfo(path).size() > 0)
        throw Error(QStringLiteral("文件“%1”已经存在。").arg(path));
    // The engine would make the file readable by everyone the creation mask lets in; it is to hold
    // the user's cycles. Its log and journal take the file's permissions.
    if (!QFileInfo::exists(path)) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw Error(QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        ::fchmod(fd, 0600);
        ::close(fd);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        const EngineError failure(db != nullptr ? sqlite3_extended_errcode(db) : SQLITE_NOMEM,
                                  QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : "out of memory"));
        sqlite3_close(db);
        throw failure;
    }
    char* message = nullptr;
    const int rc = key(db) ? sqlite3_exec(db, kSchema, nullptr, nullptr, &message) : SQLITE_ERROR;
    const int code = rc == SQLITE_OK ? SQLITE_OK : sqlite3_extended_errcode(db);
    const QString text = QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw EngineError(code, text);
}

} // namespace

void createDatabaseFile(const QString& path, const QString& password)
{
    makeDatabaseFile(path, [&](sqlite3* db) {
        QString quoted = password;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        return sqlite3_exec(db, QStringLiteral("PRAGMA key = '%1';").arg(quoted).toUtf8().constData(), nullptr, nullptr,
                            nullptr)
            == SQLITE_OK;
    });
}

void createDatabaseFile(const QString& path, const DatabaseKey& key)
{
    makeDatabaseFile(path, [&](sqlite3* db) {
        const Secret form = key.engineForm();
        return sqlite3_key(db, form.data(), static_cast<int>(form.size())) == SQLITE_OK;
    });
}

void checkKorimoTables(Connection& conn)
{
    static const QStringList comment = {QStringLiteral("编号"), QStringLiteral("起始日期"), QStringLiteral("天数"),
                                        QStringLiteral("说明")};
    static const QStringList heat = {QStringLiteral("编号"), QStringLiteral("序号"), QStringLiteral("日期"),
                                     QStringLiteral("体温"), QStringLiteral("月经"), QStringLiteral("同房"),
                                     QStringLiteral("备注")};
    for (const auto& [table, expected] :
         {std::pair{QStringLiteral("Comment"), comment}, std::pair{QStringLiteral("Heat"), heat}}) {
        QStringList columns;
        Statement info = conn.statement(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (info.step())
            columns << info.text(1);
        if (columns.isEmpty())
            throw Error(QStringLiteral("文件不是本系统的数据文件。"));
        if (columns != expected)
            throw Error(QStringLiteral("表%1的列与本系统的数据文件不同。").arg(table));
    }
}

bool isKorimoDatabase(const QString& path, QString* why)
{
    Connection conn;
    conn.setReadOnly(true);
    conn.setConnectionString(BuildConnectionString(path));
    try {
        checkKorimoTables(conn);
    } catch (const Error& e) {
        if (why != nullptr)
            *why = reasonOf(e);
        return false;
    }
    return true;
}

} // namespace korimo
