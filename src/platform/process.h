#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace korimo::platform {

// Starting the downloaded updater and getting rid of its file afterwards. Behind an interface so
// that tests record what would have been started or scheduled instead of running anything.
class Processes {
public:
    virtual ~Processes() = default;

    // Starts program as a process of its own that outlives us, with exactly these arguments and
    // no working folder of its own. False when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments) = 0;
    // Arranges for the file to be deleted at a later start of Korimo, once no process runs it or
    // holds it open. True when it was not on the list yet. Failures are not reported: a file left
    // behind does no harm.
    virtual bool scheduleDeletion(const QString& path) = 0;
    // Takes the file off that list again: it is gone already, or it is to stay.
    virtual void cancelDeletion(const QString& path) = 0;
};

// The implementation in use: the real one unless a test installed another one.
Processes& processes();
// Installs an implementation (not owned); nullptr restores the real one.
void setProcesses(Processes* replacement);

// Id of the running program, as handed to the updater.
std::int64_t currentProcessId();

// The list of files waiting for deletion, kept in a small text file (one absolute path a line).
// Korimo cannot delete the updater while it runs (it starts the updater and ends itself), so the
// deletion waits for the next start of Korimo, and is put off again while the file still runs.
// The list is read and written under a lock that the kernel drops with its holder: a Korimo
// killed while it holds the lock never keeps another from listing or deleting.
class PendingDeletions {
public:
    explicit PendingDeletions(QString listFile);

    // Adds a path to the list (once), with its folder as the system resolves it (listedForm);
    // true when it was not there yet. Paths that are not absolute are ignored. The list's folder
    // is made when missing, the owner's alone.
    bool add(const QString& path);
    // Adds the paths in one step; the number of paths that were not there yet.
    int addAll(const QStringList& paths);
    // Takes the paths off the list, in one step.
    void remove(const QStringList& paths);
    // The paths on the list.
    QStringList paths() const;
    // Deletes every listed file that is Korimo's own leftover (removeLeftover: a temporary's name,
    // or Update.EXE in a data folder, a plain file of this user's reached without a link) and that
    // no process runs or holds open. Files still in use, and files that could not be removed, stay
    // on the list for the next start; anything else leaves the list and is left alone. The
    // list's own folder counts as a data folder.
    void run();

private:
    QStringList read() const;
    bool write(const QStringList& paths);

    QString list_file_;
};

// Where the real implementation keeps its list: Korimo's folder among the user's data, the same
// for a portable and an installed Korimo (the list holds absolute paths).
QString defaultPendingDeletionsFile();

// First step of main(): deletes the updater files and the temporary files left by earlier runs,
// unless a process still uses them. Another running Korimo may be writing one of the listed
// temporary files at this moment, so the list is worked off only by a Korimo that starts while no
// other runs for the same user; from here on this one holds the "running" lock beside the list
// (shared) until it ends.
void runPendingDeletions();

// True when some process we can inspect runs the file (as its executable or as a script its
// interpreter keeps open) or holds it open.
bool isFileInUse(const QString& path);

} // namespace korimo::platform
