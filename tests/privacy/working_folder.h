#pragma once

#include "core/secret.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "data/schema.h"
#include "data/working_file.h"
#include "temp_database.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <string>

namespace korimo::testing {

// A folder holding Data/Data.mdb with two cycles, connected as the main window is connected,
// and the working file the commands work on.
class WorkingFolder final : public WorkingDatabase {
public:
    WorkingFolder()
    {
        QDir(dir_.path()).mkpath(QStringLiteral("Data"));
        data_file_ = dataFilePath(dir_.path() + QLatin1Char('/'));
        makeDatabaseFile(data_file_);
        conn.setConnectionString(BuildConnectionString(data_file_));
        storeCycle(conn, QDate(2026, 1, 3), 29, QStringLiteral("一月"), {{36.4, true}, {36.5}});
        storeCycle(conn, QDate(2026, 2, 1), 30, QStringLiteral("二月"), {{36.3, true, false, QStringLiteral("累")}});
    }
    ~WorkingFolder() override
    {
        conn.disconnect();
        forgetFileKey(data_file_);
    }

    QString folder() const { return dir_.path() + QStringLiteral("/Data"); }
    QString dataFile() const override { return data_file_; }
    Connection* connection() override { return conn.isConnected() ? &conn : nullptr; }
    void close() override { conn.disconnect(); }

    Connection conn;

private:
    QTemporaryDir dir_;
    QString data_file_;
};

inline Secret secretOf(const QString& text)
{
    QString copy = text;
    return Secret::fromText(copy);
}

// How the file at path opens in a connection of its own: "program" with the program's password,
// "passphrase" with the key of the passphrase, "neither".
inline std::string opensWith(const QString& path, const QString& passphrase)
{
    const auto opens = [&](const DatabaseKey* key) {
        Connection c;
        c.setConnectionString(BuildConnectionString(path));
        c.setReadOnly(true);
        c.useKey(key);
        try {
            checkKorimoTables(c);
            return c.valueText(QStringLiteral("PRAGMA integrity_check")) == QLatin1String("ok");
        } catch (const KeyRefused&) {
            return false;
        }
    };
    if (opens(nullptr))
        return "program";
    if (passphrase.isEmpty())
        return "neither";
    const DatabaseKey key = DatabaseKey::forFile(path, secretOf(passphrase));
    return opens(&key) ? "passphrase" : "neither";
}

inline int heatRows(Connection& c)
{
    return c.valueText(QStringLiteral("select count(*) from Heat")).toInt();
}

inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The working file's own log and its index belong to it, whatever state it was left in.
inline QStringList filesBesideTheLog(const QString& folder)
{
    QStringList files = filesIn(folder);
    files.removeAll(QStringLiteral("Data.mdb-wal"));
    files.removeAll(QStringLiteral("Data.mdb-shm"));
    return files;
}

// The copy a restore kept of the file it replaced: the working file's rows under its key, or
// under the program's password when keptUnderProgramPassword (as a key change before this one
// could leave it when it was killed).
inline void keepACopy(const QString& dataFile, const QString& passphrase, bool keptUnderProgramPassword = false)
{
    Connection c;
    c.setConnectionString(BuildConnectionString(dataFile));
    std::optional<DatabaseKey> key;
    if (!passphrase.isEmpty())
        key = DatabaseKey::forFile(dataFile, secretOf(passphrase));
    c.useKey(key ? &*key : nullptr);
    const QString kept = keptCopyFor(dataFile);
    QFile(kept).open(QIODevice::WriteOnly);
    if (keptUnderProgramPassword)
        c.copyTo(kept, nullptr);
    else
        c.backupTo(kept);
}

// The day records of the file at path, opened with the passphrase's key (the program's password
// when empty).
inline int dayRowsIn(const QString& path, const QString& passphrase)
{
    Connection c;
    c.setConnectionString(BuildConnectionString(path));
    c.setReadOnly(true);
    std::optional<DatabaseKey> key;
    if (!passphrase.isEmpty())
        key = DatabaseKey::forFile(path, secretOf(passphrase));
    c.useKey(key ? &*key : nullptr);
    return heatRows(c);
}

} // namespace korimo::testing
