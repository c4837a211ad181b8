#pragma once

#include "core/secret.h"
#include "data/working_file.h"

#include <QString>

#include <functional>
#include <optional>

namespace korimo::backup {

// The name the folder chooser proposes; the user opens a folder and confirms it.
inline const QString kFolderMarker = QStringLiteral("当前路径");
// The name of every backup copy.
inline const QString kBackupName = QStringLiteral("Data.mdb");

// The backup folder from the full name the folder chooser returned: everything before the first
// "当前路径", or an empty text when the user typed another name.
QString backupFolderFromChosenName(const QString& chosenName);

// The backup copy for a folder text: the text directly followed by "Data.mdb". No separator is
// inserted, so a folder typed without a final separator leads to "<folder>Data.mdb".
QString backupTargetFor(const QString& folderText);

// Copies the working database to target through the program's connection: a consistent
// snapshot of every committed row, even while the program (or another copy of it) has the file
// open. The copy gets the working file's permissions (a shared folder stays shared).
// Never overwrites: an existing target makes the backup fail and stays as it is. False,
// with the reason in *why, when no complete copy was made (nothing is left behind then).
bool backupDatabase(WorkingDatabase& db, const QString& target, QString* why = nullptr);

// The program that reads a file chosen for a restore in a process of its own (see
// restore_helper_main.cpp): beside the running program unless a test installs another one, and
// how long it may take before it is stopped and the restore fails.
void setRestoreHelper(const QString& program, int timeLimitMs);
inline constexpr int kRestoreHelperTimeLimitMs = 60000;

// What a restore asks of the user on the way, and what it tells.
struct RestoreQuestions {
    // The passphrase of a chosen file that does not open with the program's password; wrong says
    // that the one given before was not it. Nothing when the user cancels.
    std::function<std::optional<Secret>(bool wrong)> passphrase;
    // How far reading the chosen file has got: rows of both tables copied, of how many.
    std::function<void(qint64 done, qint64 total)> progress;
};

// Replaces the working database by the data of source. The restore helper reads a private copy
// of source and writes its cycles and day records into a fresh file of the program's own schema
// beside the working file (anything else in source refuses it); then, only while no other
// running copy of the program has the working file open, the fresh file takes the working file's
// name and permissions in one step, and the replaced file is kept as keptCopyFor(dataFile). The
// chosen file is read with its log and journal, as every reader of it sees it, and is never
// changed. True when the working file now holds the copy (the connection is closed: the program
// is to end). On any failure the working file and the connection are as they were, nothing is
// left behind, and the result is false with the reason in *why, in the words the user reads
// below the failure message (the helper's own for a file it refuses). A chosen file with a
// passphrase is read with the key of the one the user gives (questions.passphrase), which reaches
// the helper through a pipe; the restored file gets the key the working file has now, so that a
// restore never changes the user's protection.
bool restoreDatabase(WorkingDatabase& db, const QString& source, QString* why = nullptr,
                     const RestoreQuestions& questions = {});

} // namespace korimo::backup
