#pragma once

#include "core/error.h"

#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace korimo {

class Connection;

// The program's working file (Data/Data.mdb) as the commands that copy or replace it see it: its
// path and the main window's connection. The main window owns the connection; a backup copies
// through it, and a restore or a key change holds the file through it while they replace it.
class WorkingDatabase {
public:
    virtual ~WorkingDatabase() = default;

    // The working database file (DataFile), whichever file the connection has open.
    virtual QString dataFile() const = 0;
    // The program's open connection on dataFile(); nullptr while it holds another file (the
    // demonstration data) or none. Copies of the working file go through it: closing any
    // descriptor of a file drops every lock the process holds on it, so the program never opens
    // its working file a second time.
    virtual Connection* connection() = 0;
    // Closes the connection for good: the working file was replaced and the program ends.
    virtual void close() = 0;
};

// The working file at start, before the main window holds it: no connection of the program's, so a
// swap opens one of its own for the moment.
class WorkingFileAtStart final : public WorkingDatabase {
public:
    explicit WorkingFileAtStart(QString path) : path_(std::move(path)) { }
    QString dataFile() const override { return path_; }
    Connection* connection() override { return nullptr; }
    void close() override { }

private:
    QString path_;
};

// Where the working file that a restore replaced is kept: beside it, with ".bak" appended. One
// copy only; the next restore replaces it.
QString keptCopyFor(const QString& dataFile);

// What the user reads when another running copy of the program has the working file open.
extern const QString kHeldByAnotherCopy;

// Another running copy of the program has the working file open, so it cannot be replaced: its
// next edit would go into the replaced file, or its log would be played into the new one. The
// message is kHeldByAnotherCopy; reason() is the engine's, in the user's words.
class HeldByAnotherCopy : public Refusal {
public:
    explicit HeldByAnotherCopy(QString reason) : Refusal(kHeldByAnotherCopy), reason_(std::move(reason)) { }
    const QString& reason() const { return reason_; }

private:
    QString reason_;
};

// A new, empty file beside target, to be renamed over it once complete: on the pending-deletions
// list before it exists, with the engine's files beside it, so that whatever a kill leaves of it
// goes at the next start. Throws Error when it cannot be made.
QString newFileBeside(const QString& target);
// Removes a file made by newFileBeside with its side files (nothing for an empty path).
void removeNewFile(const QString& path);

// The working file held for this program alone while a new file takes its place. The hold is taken
// through the program's connection (or, while the program shows other data, one of this object's
// own), so the program never opens its working file a second time; no other running copy can open
// the file until the hold ends, and none may have it open when the hold begins.
//
// The swap itself renames a complete, synced file over the working file in one step: a kill at any
// moment leaves a working file with the old content or the new, never neither. The long work (the
// copies) runs wherever the caller runs this: both commands do it on a thread of their own while
// their window shows itself busy.
class WorkingFileSwap {
public:
    // Takes the hold. Throws HeldByAnotherCopy while another connection, of this program or
    // another, has the file open, and the engine's Error when the file cannot be opened at all;
    // nothing changed then.
    explicit WorkingFileSwap(WorkingDatabase& db);
    // Lets the file go again when it was not replaced.
    ~WorkingFileSwap();
    WorkingFileSwap(const WorkingFileSwap&) = delete;
    WorkingFileSwap& operator=(const WorkingFileSwap&) = delete;

    const QString& dataFile() const { return data_file_; }
    // The connection that holds the file: a copy of it goes through this one.
    Connection& connection() { return *held_; }

    // What becomes of the file that is replaced.
    enum class Replaced {
        Kept,   // it becomes the kept copy (keptCopyFor), replacing the one kept before
        Dropped // it goes (its data lives on in the new file)
    };
    // The steps of a swap that keeps the replaced file, in order, for a test that kills the
    // program at each.
    enum class Step {
        OldNamedTwice, // the working file has a second, hidden name as well
        Replaced,      // fresh carries the working file's name; the old file its hidden one only
        Kept,          // the old file is the kept copy
    };
    // Puts fresh, complete and synced beside the working file, in its place. Throws Error when it
    // cannot; the working file is then as it was, still held, and fresh keeps its own name.
    // onStep, when given, hears of each step done.
    void swapIn(const QString& fresh, Replaced replaced, const std::function<void(Step)>& onStep = {});
    // After swapIn: the program's connection goes over to the new file, where it goes on working.
    void reopen();

private:
    QString data_file_;
    std::unique_ptr<Connection> own_; // the connection of its own, when the program had none on the file
    Connection* held_;
    bool swapped_ = false;
};

} // namespace korimo
