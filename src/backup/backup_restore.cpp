#include "backup/backup_restore.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "data/error.h"
#include "platform/file_copy.h"

#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <cstring>
#include <exception>

namespace korimo::backup {
namespace {

void setWhy(QString* why, const QString& text)
{
    if (why != nullptr)
        *why = text;
}

void removeWithSideFiles(const QString& path)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    QFile::remove(path);
}

// One row, one text column: the answer of a check statement.
QString firstText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW) {
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    } else {
        text = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    return text;
}

// Runs work on a connection to the working file: the program's own, or, while the program holds
// another file (the demonstration data), one of its own for the moment.
template <class F>
void onWorkingFile(WorkingDatabase& db, F&& work)
{
    if (Connection* open = db.connection()) {
        work(*open);
        return;
    }
    Connection own;
    own.setConnectionString(BuildConnectionString(db.dataFile()));
    work(own);
}

} // namespace

QString backupFolderFromChosenName(const QString& chosenName)
{
    const qsizetype at = chosenName.indexOf(kFolderMarker);
    return at < 0 ? QString() : chosenName.left(at);
}

QString backupTargetFor(const QString& folderText)
{
    return folderText + kBackupName;
}

QString keptCopyFor(const QString& dataFile)
{
    return dataFile + QStringLiteral(".bak");
}

bool backupDatabase(WorkingDatabase& db, const QString& target, QString* why)
{
    // Saves writing a whole copy only to throw it away; the final step checks again atomically.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        setWhy(why, QStringLiteral("%1: %2").arg(target, QString::fromLocal8Bit(std::strerror(EEXIST))));
        return false;
    }
    const QString temporary =
        platform::createTemporary(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), why);
    if (temporary.isEmpty())
        return false;
    try {
        // Committed rows only; an edit not yet posted is not data yet.
        onWorkingFile(db, [&](Connection& c) { c.backupTo(temporary); });
    } catch (const std::exception& e) {
        removeWithSideFiles(temporary);
        setWhy(why, QString::fromUtf8(e.what()));
        return false;
    }
    if (!platform::publishNoReplace(temporary, target, why)) {
        removeWithSideFiles(temporary);
        return false;
    }
    return true;
}

bool isRestorableDatabase(const QString& path, QString* why)
{
    bool ok = false;
    {
        Connection conn;
        conn.setConnectionString(BuildConnectionString(path));
        try {
            conn.connect();
            const QString tables = firstText(
                conn.handle(), "SELECT count(*) FROM sqlite_master WHERE type = 'table' "
                               "AND name IN ('Comment', 'Heat')");
            const QString check = firstText(conn.handle(), "PRAGMA quick_check");
            if (tables != QLatin1String("2"))
                setWhy(why, QStringLiteral("The file is not a Korimo database."));
            else if (check != QLatin1String("ok"))
                setWhy(why, check);
            else
                ok = true;
        } catch (const std::exception& e) {
            setWhy(why, QString::fromUtf8(e.what()));
        }
        conn.disconnect();
    }
    return ok;
}

bool restoreDatabase(WorkingDatabase& db, const QString& source, QString* why)
{
    const QString dataFile = db.dataFile();
    const QString folder = QFileInfo(dataFile).absolutePath();
    QString reason;
    // The copy is made and checked before the working file is touched.
    const QString temporary = platform::copyToTemporary(source, folder, kBackupName, &reason);
    if (temporary.isEmpty()) {
        setWhy(why, reason);
        return false;
    }
    if (!isRestorableDatabase(temporary, &reason)) {
        removeWithSideFiles(temporary);
        setWhy(why, reason);
        return false;
    }
    // The check's own engine files must not follow the copy under its new name.
    QFile::remove(temporary + QStringLiteral("-wal"));
    QFile::remove(temporary + QStringLiteral("-shm"));

    bool replaced = false;
    try {
        onWorkingFile(db, [&](Connection& c) {
            // Refused while another running copy has the file open: its next edit would go into
            // the replaced file, or its log would be played into the new one. Held until the
            // program lets go of the file, so that no copy starting meanwhile opens the old one.
            c.lockExclusively();
            replaced = platform::replaceKeeping(temporary, dataFile, keptCopyFor(dataFile), &reason);
            if (!replaced)
                c.unlockExclusive();
        });
    } catch (const std::exception& e) {
        reason = QString::fromUtf8(e.what());
    }
    if (!replaced) {
        removeWithSideFiles(temporary);
        setWhy(why, reason);
        return false;
    }
    db.close();
    return true;
}

} // namespace korimo::backup
