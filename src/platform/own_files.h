#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace korimo::platform {

// Korimo writes only files it made, and a later start deletes only what an earlier run of Korimo
// left behind. This is where the names of those files are given and recognised.

// The update download, in the data folder.
inline constexpr char kUpdaterFileName[] = "Update.EXE";

// What the database engine may put beside a database file: its log, the log's index, its journal.
QStringList databaseSideSuffixes();

// A fresh name for a temporary file in folder, after hint (the name of the file it is to become):
// ".<hint>.korimo-<seven random letters and digits>". The leading dot keeps an unfinished file out
// of ordinary listings; the mark tells it from anybody else's hidden file.
QString temporaryNameIn(const QString& folder, const QString& hint);

// Whether fileName is one that temporaryNameIn() gives, or such a name with a database side file's
// suffix.
bool isTemporaryName(const QString& fileName);

// Creates path as a new, empty file of its own and opens it for writing, with exactly mode,
// whatever the creation mask: never through a link and never over a file that Korimo did not
// make. What stands under the name is removed first when it is a link (the file it points to is
// left alone), or a plain file of this user that no process runs or holds open (an earlier
// download); anything else stays, and so does a file that someone puts under the name between
// the removal and the creation: the creation then fails. The descriptor, or -1 with errno set
// (ETXTBSY while a process uses the file there).
int createFileAnew(const QString& path, mode_t mode);

// Which file a name stands for: the device and the inode.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// The file behind an open descriptor.
FileIdentity identityOf(int fd);

// Whether path itself (not a link's target) is still the file with that identity.
bool nameHolds(const QString& path, const FileIdentity& file);

// What a start did with a leftover on the pending-deletions list.
enum class Removal {
    Done,    // deleted, or gone already
    Refused, // not Korimo's to delete: left alone, and off the list
    Kept,    // Korimo's, but a process still uses it or it could not be deleted: try again later
};

// Deletes a file that the pending-deletions list names, if it is Korimo's own leftover. The list
// is a file among the user's data; whatever it says, only this is deleted:
//   - the path is absolute and clean (no ".", "..", or doubled separators), and no folder on the
//     way to the file is a link: the folder is the one Korimo listed the file in (Korimo lists the
//     folder as the system resolves it, links and all);
//   - the file itself is a plain file, not a link or a folder, and it is this user's;
//   - its name is a temporary's (temporaryNameIn, with a side file's suffix or not), or it is
//     Update.EXE in a data folder: the user data folder (listFolder, where the list lives) or a
//     folder that holds Data/Data.mdb, as a portable Korimo's program folder does.
// A temporary may be anywhere: a picture or an export is written beside the file the user chose,
// wherever that is. What marks it is its name, which nobody else gives a file, together with its
// being a plain file of this user's; the working file, the demonstration file, the kept copy of a
// restore and every other name are never deleted.
Removal removeLeftover(const QString& path, const QString& listFolder);

// The form in which a path goes on the list: its folder resolved as the system resolves it (so
// that a home folder reached through a link still gives a path without one), the file name as it
// is. A path whose folder does not exist is only made clean.
QString listedForm(const QString& path);

} // namespace korimo::platform
