#pragma once

#include <QString>

namespace korimo {
class Connection;
class DatabaseKey;
} // namespace korimo

namespace korimo::privacy {

// The steps of encrypting a database file anew, shared by the change of the working file's key and
// the start-up's care of the kept copy. A key of nullptr stands for the program's password.

// A connection of its own to a file, keyed with key and only read: a copy being checked, or the
// kept copy being copied.
void openOwn(Connection& c, const QString& path, const DatabaseKey* key);

// Whether the file at path opens with key; false for a file that is no database at all either.
bool opensWith(const QString& path, const DatabaseKey* key);

// What a file holds, as far as a copy must hold the same.
struct Contents {
    int cycles = 0;
    int days = 0;
    bool operator==(const Contents&) const = default;
};
Contents contentsOf(Connection& c);

// The copy opens with key, is a sound Korimo file and holds what its source holds; throws Error
// otherwise.
void checkCopy(const QString& path, const DatabaseKey* key, const Contents& expected);

// Whether path is a plain file: not missing, not a link, not a folder.
bool isPlainFile(const QString& path);

} // namespace korimo::privacy
