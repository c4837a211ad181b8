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
        createDatabaseFile(data_file_, QLatin1String(kDatabasePassword));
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

} // namespace korimo::testing
