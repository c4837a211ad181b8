#pragma once

#include <QString>

#include <cstddef>
#include <functional>

namespace korimo::platform {

// File copies that never leave a half-written file under a name someone relies on: the bytes
// go to a temporary file in the target's folder, which is synced before it gets its final name.
// Every function reports by its result; *why (when given) receives the reason of a failure.

// Writes the bytes of every copy. Behind an interface so that tests can install one that fails
// part-way, as a full disk or a pulled USB stick would.
class CopyWriter {
public:
    virtual ~CopyWriter() = default;
    // Writes all size bytes to the open file descriptor fd; false with errno set on failure.
    virtual bool write(int fd, const char* data, std::size_t size) = 0;
};

// The writer in use: the real one unless a test installed another one.
CopyWriter& copyWriter();
// Installs a writer (not owned); nullptr restores the real one.
void setCopyWriter(CopyWriter* replacement);

// What a temporary file may bring along: a database file gets the engine's log, journal and index
// beside it, which a kill leaves behind as well.
enum class Temporary { File, Database };

// A new, empty file of its own in folder, named after hint as a later start recognises a
// temporary (temporaryNameIn: hidden, marked as Korimo's), created exclusively and readable by
// its owner only (it will hold the user's data). Before it exists it is on the
// pending-deletions list (with the side files of its kind), so that whatever a kill leaves of it
// goes at the next start; it leaves the list when it takes its final name (the functions below)
// or is removed (removeTemporary). Returns its path, or an empty text on failure.
QString createTemporary(const QString& folder, const QString& hint, QString* why = nullptr,
                        Temporary kind = Temporary::File);

// Copies source into a new temporary file in folder, named after hint, and syncs it to disk.
// Returns the temporary file's path, or an empty text on failure (nothing is left behind then).
QString copyToTemporary(const QString& source, const QString& folder, const QString& hint, QString* why = nullptr,
                        Temporary kind = Temporary::File);

// Copies source to the name target, which the temporary file of the same folder owns (one of its
// side files): created exclusively, readable by its owner only, synced. False with the reason
// when it cannot; nothing is left under target then.
bool copyBeside(const QString& source, const QString& target, QString* why = nullptr);

// Removes a temporary file with its side files and takes it off the pending-deletions list.
void removeTemporary(const QString& temporary);

// Gives the finished file temporary the name target unless target exists, in one step: two
// writers racing for the same name cannot both win, and an existing target stays untouched.
// Then syncs the folder. On failure temporary keeps its own name, for the caller to remove.
// Every function that gives a temporary file its final name takes it off the pending-deletions
// list.
bool publishNoReplace(const QString& temporary, const QString& target, QString* why = nullptr);

// Gives the finished file temporary the name target, replacing target in one step, then syncs
// the folder so that the new name survives a power cut. False only when the rename failed (the
// target is then untouched); once renamed, the target holds the new content.
bool replaceFile(const QString& temporary, const QString& target, QString* why = nullptr);

// Puts the finished file replacement under the name target and keeps the file that had that
// name as kept (replacing an earlier kept file). target is never opened: a program that holds
// it keeps its locks. True once target holds the replacement; if the old file cannot take the
// name kept, it stays under a hidden name beside it rather than being lost. On failure target
// is as it was and replacement keeps its own name. onStep, when given, hears of each step done.
enum class KeepingStep {
    OldNamedTwice, // the old file has a second, hidden name as well
    Replaced,      // target holds the replacement; the old file has its hidden name only
    Kept,          // the old file is the kept one
};
bool replaceKeeping(const QString& replacement, const QString& target, const QString& kept, QString* why = nullptr,
                    const std::function<void(KeepingStep)>& onStep = {});

// Whether this process may make, rename and remove files in folder, as it is now: not on a
// read-only medium, nor where the folder's permissions keep it out.
bool canWriteIn(const QString& folder);

// Syncs a folder, so that names created, renamed or removed in it are on disk.
bool syncFolder(const QString& folder, QString* why = nullptr);

} // namespace korimo::platform
