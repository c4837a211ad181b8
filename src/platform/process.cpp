#include "platform/process.h"

#include "platform/folders.h"
#include "platform/own_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace korimo::platform {
namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isNumber(const char* s)
{
    if (*s == '\0')
        return false;
    for (; *s != '\0'; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// Whether the process behind /proc/<pid> runs or holds open the file. Comparing inodes rather
// than names also catches a file that was renamed, and ignores an older file of the same name
// that was replaced while a process still ran it.
bool processUses(const std::string& procDir, const struct stat& target)
{
    struct stat st { };
    if (::stat((procDir + "/exe").c_str(), &st) == 0 && sameFile(st, target))
        return true;
    const std::string fdDir = procDir + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    if (fds == nullptr)
        return false; // another user's process: it cannot be running our updater
    bool found = false;
    while (dirent* e = ::readdir(fds)) {
        if (!isNumber(e->d_name))
            continue;
        if (::stat((fdDir + "/" + e->d_name).c_str(), &st) == 0 && sameFile(st, target)) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

// The list's lock, held while the list is read and rewritten. The kernel holds it for the open
// descriptor, so a Korimo that dies holding it (a kill, a crash) lets go of it at once: a lock
// file that only says who holds it would outlive a killed holder and keep every later start out
// until it was judged stale. A living holder is waited for: it holds the lock only while it
// works on the list.
class ListLock {
public:
    explicit ListLock(const QString& listFile)
        : fd_(::open(QFile::encodeName(listFile + QStringLiteral(".lock")).constData(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(fd_);
                fd_ = -1;
            }
        }
    }
    ~ListLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

class RealProcesses final : public Processes {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        return QProcess::startDetached(program, arguments);
    }
    bool scheduleDeletion(const QString& path) override
    {
        return PendingDeletions(defaultPendingDeletionsFile()).add(path);
    }
    void cancelDeletion(const QString& path) override
    {
        PendingDeletions(defaultPendingDeletionsFile()).remove({path});
    }
};

RealProcesses& realProcesses()
{
    static RealProcesses instance;
    return instance;
}

Processes* current = nullptr;

} // namespace

Processes& processes()
{
    return current != nullptr ? *current : realProcesses();
}

void setProcesses(Processes* replacement)
{
    current = replacement;
}

std::int64_t currentProcessId()
{
    return QCoreApplication::applicationPid();
}

bool isFileInUse(const QString& path)
{
    struct stat target { };
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return true; // cannot tell: keeping the file is the safe answer
    bool used = false;
    while (dirent* e = ::readdir(proc)) {
        if (isNumber(e->d_name) && processUses(std::string("/proc/") + e->d_name, target)) {
            used = true;
            break;
        }
    }
    ::closedir(proc);
    return used;
}

PendingDeletions::PendingDeletions(QString listFile) : list_file_(std::move(listFile))
{
}

bool PendingDeletions::add(const QString& path)
{
    return addAll({path}) > 0;
}

int PendingDeletions::addAll(const QStringList& paths)
{
    QStringList wanted;
    for (const QString& path : paths) {
        // A line break would split the entry into two paths, one of which we never meant to
        // delete.
        if (QFileInfo(path).isAbsolute() && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r')))
            wanted << listedForm(path);
    }
    if (wanted.isEmpty())
        return 0;
    makePrivateFolder(QFileInfo(list_file_).absolutePath());
    const ListLock lock(list_file_);
    if (!lock.held())
        return 0;
    QStringList list = read();
    const qsizetype size = list.size();
    for (const QString& path : wanted)
        if (!list.contains(path))
            list << path;
    if (list.size() != size && !write(list))
        return 0;
    return static_cast<int>(list.size() - size);
}

void PendingDeletions::remove(const QStringList& paths)
{
    if (!QFile::exists(list_file_))
        return;
    const ListLock lock(list_file_);
    if (!lock.held())
        return;
    QStringList list = read();
    const qsizetype size = list.size();
    for (const QString& path : paths)
        list.removeAll(listedForm(path));
    if (list.isEmpty())
        QFile::remove(list_file_);
    else if (list.size() != size)
        write(list);
}

QStringList PendingDeletions::paths() const
{
    return read();
}

void PendingDeletions::run()
{
    if (!QFile::exists(list_file_))
        return;
    const ListLock lock(list_file_);
    if (!lock.held())
        return;
    const QString listFolder = QFileInfo(list_file_).absolutePath();
    QStringList keep;
    for (const QString& path : read())
        if (removeLeftover(path, listFolder) == Removal::Kept)
            keep << path;
    if (keep.isEmpty())
        QFile::remove(list_file_);
    else
        write(keep);
}

QStringList PendingDeletions::read() const
{
    QFile file(list_file_);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line);
        if (!path.isEmpty() && QFileInfo(path).isAbsolute() && !out.contains(path))
            out << path;
    }
    return out;
}

bool PendingDeletions::write(const QStringList& paths)
{
    // Written whole and renamed into place, so a crash never leaves half a list behind.
    QSaveFile file(list_file_);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& path : paths)
        file.write(path.toUtf8() + '\n');
    return file.commit();
}

QString defaultPendingDeletionsFile()
{
    return userDataFolder() + QStringLiteral("pending-deletions");
}

void runPendingDeletions()
{
    // Held open for the whole run: the shared lock lasts as long as the descriptor.
    static int running = -1;
    static QString runningFile;
    const QString list = defaultPendingDeletionsFile();
    const QString lockFile = list + QStringLiteral(".running");
    if (lockFile != runningFile) {
        if (running >= 0)
            ::close(running);
        makePrivateFolder(QFileInfo(lockFile).absolutePath());
        running = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        runningFile = lockFile;
    }
    if (running < 0) {
        // Without a place for the lock there is no place for the list either.
        PendingDeletions(list).run();
        return;
    }
    if (::flock(running, LOCK_EX | LOCK_NB) == 0)
        PendingDeletions(list).run();
    // Waits only while another copy that starts at this moment works off the list.
    while (::flock(running, LOCK_SH) != 0 && errno == EINTR) { }
}

} // namespace korimo::platform
