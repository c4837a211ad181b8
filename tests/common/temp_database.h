#pragma once

#include "data/database_key.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace korimo {
class Connection;
}

namespace korimo::testing {

// A fresh, empty Korimo database file (tables, no rows) under the program's password at path (which
// may exist empty): a copy of one file made once per test program. The copies share its salt, so
// the password's key is derived once for all of them (DatabaseKey::ofPassword) and a case that
// opens its file costs no derivation.
void makeDatabaseFile(const QString& path);

// A temporary folder holding a fresh, empty Korimo database file (tables, no rows).
class TempDatabase {
public:
    explicit TempDatabase(const QString& name = QStringLiteral("Data.mdb"));
    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }
    QString connectionString() const;

private:
    QTemporaryDir dir_;
    QString path_;
};

// One day of a test cycle: temperature (0 = none), flags and remark.
struct TestDay {
    TestDay(double t = 0, bool m = false, bool i = false, QString r = {})
        : temperature(t), menstruation(m), intercourse(i), remark(std::move(r))
    {
    }
    double temperature;
    bool menstruation;
    bool intercourse;
    QString remark;
};

// Stores a cycle and its day records through the connection, as an earlier session would have:
// the first days get the values given, the rest none. Returns the cycle's id.
qint64 storeCycle(Connection& connection, const QDate& start, int days, const QString& note = {},
                  const std::vector<TestDay>& values = {});

// Encrypts the file anew with the key of passphrase, as Korimo does when the user sets one (or did,
// before it derived with Argon2id: KeyDerivation::Engine). The program is not given the key: a
// connection of this process needs setFileKey to open the file.
void keyWithPassphrase(const QString& path, const QString& passphrase, KeyDerivation how = KeyDerivation::Argon2id);

// The number of rows a select finds in the database file, through a connection of its own.
int rowsIn(const QString& path, const QString& sql);

} // namespace korimo::testing
