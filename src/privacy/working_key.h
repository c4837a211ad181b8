#pragma once

#include "data/working_file.h"

#include <QString>

#include <functional>

namespace korimo {
class DatabaseKey;
}

namespace korimo::privacy {

// Whether the working file has a passphrase of the user's own: the program knows a key for it.
bool hasPassphrase(const QString& dataFile);

// The steps of a change of the working file's key, in order. The kept copy takes the new key
// before the working file does, so that a kill leaves no kept copy under an old key once the
// working file has the new one; until then the old kept copy waits aside (keptCopyAsideFor), and
// the next start puts it back when the working file kept the old key.
enum class KeyChangeStep {
    Held,             // the working file is this program's alone
    Copied,           // the new file, beside it, holds every row under the new key, synced
    Checked,          // the new file opened with the new key and holds what the working file holds
    KeptCopyCopied,   // the same for the copy a restore kept, when there is one
    KeptCopySetAside, // the kept copy waits aside
    KeptCopyReplaced, // the kept copy has the new key
    Replaced,         // the new file carries the working file's name
    Reopened,         // the program's connection works on the new file
};

enum class KeyChange {
    Done,
    Refused, // another running copy of the program has the file open (HeldByAnotherCopy); nothing
             // changed
    Failed,  // nothing changed; the reason says why
};

// Encrypts the working file anew with newKey, or with the program's password when it is nullptr:
// through the program's connection into a new file in the same folder, which is synced, opened
// and checked with the new key and then renamed over the working file, all while the program
// holds the file alone (as a restore does). The copy a restore kept (keptCopyFor) takes the new
// key too, first, when it opens with the old one or with the program's password (which anyone
// could read while the working file has a passphrase); one under another passphrase is left as it
// is. A kill at any moment leaves a working file that opens with the old key or the new one, and,
// once the next start has looked (settleKeptCopyAtStart), a kept copy with the same key; the
// program then knows the new key (fileKey). onStep, when given, hears of each step done. Runs for
// as long as the copies take: not on the GUI thread.
KeyChange changeWorkingKey(WorkingDatabase& db, const DatabaseKey* newKey, QString* why = nullptr,
                           const std::function<void(KeyChangeStep)>& onStep = {});

} // namespace korimo::privacy
