#pragma once

#include <QString>

namespace korimo {

class DatabaseKey;

// Creates a new, empty Korimo database file keyed with the password: tables Comment and Heat.
// Refuses to touch a file that holds anything (it may hold a user's data); an empty one is
// taken.
void createDatabaseFile(const QString& path, const QString& password);
// The same, keyed with the key of a passphrase.
void createDatabaseFile(const QString& path, const DatabaseKey& key);

class Connection;

// Throws Error unless the connection's file holds the tables Comment and Heat with exactly the
// program's columns: the one test of "is this a Korimo database".
void checkKorimoTables(Connection& conn);

// True when the file opens with the program's password and passes checkKorimoTables; otherwise
// false, with the reason in *why when given. Opens the file read-only.
bool isKorimoDatabase(const QString& path, QString* why = nullptr);

} // namespace korimo
