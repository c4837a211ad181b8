#pragma once

#include <QString>

namespace korimo {
class DatabaseKey;
}

namespace korimo::privacy {

// The copy a restore or a key change kept of the working file it replaced (Data.mdb.bak) always
// has the working file's key: a key change gives it the new key first, and keeps the old copy
// aside (keptCopyAsideFor) until the working file has the new key too; a start finds what a kill
// left halfway and puts it right.

// Where a key change keeps the kept copy it replaced until the working file has the new key:
// hidden beside it. Never on the pending-deletions list: after a kill, the next start needs it.
QString keptCopyAsideFor(const QString& dataFile);

// Ends what a key change that was killed halfway left of the kept copy, once the working file is
// held and its key is workingKey (nullptr: the program's password): when the kept copy opens with
// that key the copy aside goes; otherwise the working file never got the new key, and the copy
// aside, which has its key, is the kept copy again. Throws Error when a file cannot be renamed.
void endInterruptedKeyChange(const QString& dataFile, const DatabaseKey* workingKey);

// What the start found of the kept copy.
enum class KeptCopyAtStart {
    Fine,     // nothing to do (the normal start: it only looks after a key change was cut short, or
              // when the kept copy of a file with a passphrase begins with another key's salt)
    Repaired, // it had the program's password (or an old key change's halfway state) and now has
              // the working file's key
    SetAside, // it opens with neither: renamed, with the message kKeptCopySetAside
    NotNow,   // another running copy holds the working file, or a file could not be read or
              // renamed: nothing changed, a later start looks again
};

// The message when the kept copy opens with no key the program knows: %1 is its new name.
extern const QString kKeptCopySetAside;

// The start-up step once the working file's key is known (after the passphrase question) and
// before the main window opens the file: puts the kept copy under the working file's key. It
// takes the working file for itself for that moment (the connect main() began ahead, if any, is
// used and closed). One that opens with neither the working file's key nor the program's password
// (an older passphrase) is never deleted: it is renamed "Data.mdb.旧密码.bak" (with a number when
// that name is taken) and the user is told so, since it may be the only copy of the data a
// mistaken restore replaced.
KeptCopyAtStart settleKeptCopyAtStart(const QString& dataFile);

} // namespace korimo::privacy
