/*
 * Builds test databases by copying one template file made on first use. It writes rows through the
 * program's own Connection and Query: a Comment row and one Heat row per day for a cycle. It also
 * encrypts a file anew under a key derived from a passphrase, and counts the rows a select finds.
 */
#include "temp_database.h"

#include "core/error.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/query.h"
#include "data/schema.h"
#include "data/values.h"

#include <QFile>
#include <QFileInfo>

namespace korimo::testing {

void makeDatabaseFile(const QString& path)
{
    // Function-local statics: the folder and template are made on the first call and kept for the
    // rest of the program, so every later call is only a file copy.
    static const QTemporaryDir folder;
    static const QString original = [] {
        const QString made = folder.filePath(QStringLiteral("template.mdb"));
        createDatabaseFile(made, QLatin1String(kDatabasePassword));
        return made;
    }();
    // QFile::copy refuses an existing destination, so an empty file left at path is removed first;
    // a non-empty one makes the copy fail and throws.
    if (QFileInfo::exists(path) && QFileInfo(path).size() == 0)
        QFile::remove(path);
    // The copy takes the original's permissions: the user's alone, as every working file.
    if (!QFile::copy(original, path))
        throw Error(QStringLiteral("%1: cannot copy the test database").arg(path));
}

// dir_ is declared before path_, so the folder exists when path_ is built from it.
TempDatabase::TempDatabase(const QString& name) : path_(dir_.filePath(name))
{
    makeDatabaseFile(path_);
}

QString TempDatabase::connectionString() const
{
    return BuildConnectionString(path_);
}

qint64 storeCycle(Connection& connection, const QDate& start, int days, const QString& note,
                  const std::vector<TestDay>& values)
{
    Query q(connection);
    q.setSql(QStringLiteral("select * from Comment"));
    q.open();
    q.append();
    q.fieldByName(QStringLiteral("起始日期")).setAsDateTime(toDateTimeValue(start));
    q.fieldByName(QStringLiteral("天数")).setAsInteger(days);
    q.fieldByName(QStringLiteral("说明")).setAsText(note);
    q.post();
    // 编号 is read after post, from the row just stored, and the Heat rows below are keyed by it.
    const qint64 id = q.fieldByName(QStringLiteral("编号")).asInteger();
    Query h(connection);
    h.setSql(QStringLiteral("select * from Heat where 编号=%1").arg(id));
    h.open();
    for (int d = 1; d <= days; ++d) {
        h.append();
        h.fieldByName(QStringLiteral("编号")).setAsInteger(id);
        h.fieldByName(QStringLiteral("序号")).setAsInteger(d);
        // Each row's date is the start value plus d-1, so day 1 falls on start itself.
        h.fieldByName(QStringLiteral("日期")).setAsDateTime(toDateTimeValue(start) + d - 1);
        if (static_cast<size_t>(d) <= values.size()) {
            const TestDay& v = values[static_cast<size_t>(d - 1)];
            // A temperature of 0 leaves the field unset, and days past the end of values get only
            // 编号, 序号 and 日期.
            if (v.temperature != 0)
                h.fieldByName(QStringLiteral("体温")).setAsFloat(v.temperature);
            if (v.menstruation)
                h.fieldByName(QStringLiteral("月经")).setAsText(QStringLiteral("√"));
            if (v.intercourse)
                h.fieldByName(QStringLiteral("同房")).setAsText(QStringLiteral("√"));
            if (!v.remark.isEmpty())
                h.fieldByName(QStringLiteral("备注")).setAsText(v.remark);
        }
        h.post();
    }
    return id;
}

void keyWithPassphrase(const QString& path, const QString& passphrase, KeyDerivation how)
{
    QString text = passphrase;
    const DatabaseKey key = DatabaseKey::forNewFile(Secret::fromText(text), how);
    const QString copy = path + QStringLiteral(".keyed");
    {
        Connection conn;
        conn.setConnectionString(BuildConnectionString(path));
        QFile(copy).open(QIODevice::WriteOnly);
        conn.copyTo(copy, &key);
    }
    // The old database's leftover -wal and -shm files are removed so they don't sit beside the new
    // file under the same name.
    for (const char* side : {"-wal", "-shm"})
        QFile::remove(path + QLatin1String(side));
    QFile::remove(path);
    QFile::rename(copy, path);
    forgetFileKey(path);
}

int rowsIn(const QString& path, const QString& sql)
{
    Connection conn;
    conn.setConnectionString(BuildConnectionString(path));
    Query q(conn);
    q.setSql(sql);
    q.open();
    return q.recordCount();
}

} // namespace korimo::testing
