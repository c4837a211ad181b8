#include "platform/file_copy.h"

#include "platform/own_files.h"
#include "platform/process.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korimo::platform {
namespace {

class PosixWriter final : public CopyWriter {
public:
    bool write(int fd, const char* data, std::size_t size) override
    {
        while (size > 0) {
            const ssize_t n = ::write(fd, data, size);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
};

CopyWriter* g_writer = nullptr;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// Records the reason of the failure that errno describes; always false, for "return fail(...)".
bool fail(QString* why, const QString& what, int error)
{
    if (why != nullptr)
        *why = QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// Hard links are missing on some file systems (FAT on a USB stick, some network shares).
bool linksUnsupported(int error)
{
    // EOPNOTSUPP is the same number as ENOTSUP on Linux.
    return error == EPERM || error == ENOTSUP || error == ENOSYS || error == EXDEV;
}

// Gives temporary the name target unless target exists, in one step.
bool linkNoReplace(const QString& temporary, const QString& target, int* error)
{
    const QByteArray from = native(temporary);
    const QByteArray to = native(target);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    *error = errno;
    if (!linksUnsupported(*error))
        return false;
    // Without links the file system may still rename without replacing.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    *error = errno;
    return false;
}

// The names a temporary file of the kind may leave behind.
QStringList namesOf(const QString& temporary, Temporary kind)
{
    QStringList names{temporary};
    if (kind == Temporary::Database)
        for (const QString& suffix : databaseSideSuffixes())
            names << temporary + suffix;
    return names;
}

PendingDeletions pendingDeletions()
{
    return PendingDeletions(defaultPendingDeletionsFile());
}

// Off the list with every name it may have brought along.
void unlist(const QString& temporary)
{
    pendingDeletions().remove(namesOf(temporary, Temporary::Database));
}

// The name is one that a later start recognises as a temporary's. The file is created
// exclusively and readable by its owner only (it holds the user's data), and it is on the
// pending-deletions list before it exists: a kill at any moment leaves nothing the next start
// does not remove.
int openTemporary(const QString& folder, const QString& hint, Temporary kind, QString* name, QString* why)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = temporaryNameIn(folder, hint);
        const QStringList names = namesOf(candidate, kind);
        pendingDeletions().addAll(names);
        const int fd = ::open(native(candidate).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *name = candidate;
            return fd;
        }
        const int error = errno;
        pendingDeletions().remove(names);
        if (error != EEXIST) {
            fail(why, folder, error);
            return -1;
        }
    }
    fail(why, folder, EEXIST);
    return -1;
}

// Copies every byte from in to out and syncs out. 0, or the errno of the failure (*fromSource
// tells whether reading failed).
int copyBytes(int in, int out, bool* fromSource)
{
    *fromSource = false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *fromSource = true;
            return errno;
        }
        if (n == 0)
            break;
        errno = 0;
        if (!copyWriter().write(out, buffer, static_cast<std::size_t>(n)))
            return errno != 0 ? errno : EIO;
    }
    // The copy only counts once its bytes are on the disk, not just in the page cache.
    return ::fsync(out) != 0 ? errno : 0;
}

// A second name for file, made fresh in its folder: a hard link, or where the file system has no
// links, the file itself moved to it (*moved is then true). Empty text on failure.
QString secondName(const QString& file, const QString& hint, bool* moved, QString* why)
{
    const QString folder = folderOf(file);
    const QByteArray from = native(file);
    *moved = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = temporaryNameIn(folder, hint);
        const QByteArray to = native(name);
        // A second name of the working file is a stray name as long as the file has its own.
        pendingDeletions().addAll({name});
        if (::link(from.constData(), to.constData()) == 0)
            return name;
        int error = errno;
        if (linksUnsupported(error)) {
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
                // Moved, the name holds the only copy of the file: a kill from here on must not
                // let the next start delete it as a stray.
                pendingDeletions().remove({name});
                *moved = true;
                return name;
            }
            error = errno;
        }
        pendingDeletions().remove({name});
        if (error == EEXIST)
            continue;
        fail(why, name, error);
        return {};
    }
    fail(why, folder, EEXIST);
    return {};
}

} // namespace

CopyWriter& copyWriter()
{
    static PosixWriter real;
    return g_writer != nullptr ? *g_writer : real;
}

void setCopyWriter(CopyWriter* replacement)
{
    g_writer = replacement;
}

QString createTemporary(const QString& folder, const QString& hint, QString* why, Temporary kind)
{
    QString name;
    const int fd = openTemporary(folder, hint, kind, &name, why);
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}

QString copyToTemporary(const QString& source, const QString& folder, const QString& hint, QString* why, Temporary kind)
{
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        fail(why, source, errno);
        return {};
    }
    QString temporary;
    const int out = openTemporary(folder, hint, kind, &temporary, why);
    if (out < 0) {
        ::close(in);
        return {};
    }
    bool fromSource = false;
    int error = copyBytes(in, out, &fromSource);
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    if (error != 0) {
        removeTemporary(temporary);
        fail(why, fromSource ? source : temporary, error);
        return {};
    }
    return temporary;
}

bool copyBeside(const QString& source, const QString& target, QString* why)
{
    const int in = ::open(native(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(why, source, errno);
    const int out = ::open(native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return fail(why, target, error);
    }
    bool fromSource = false;
    int error = copyBytes(in, out, &fromSource);
    if (::close(out) != 0 && error == 0)
        error = errno;
    ::close(in);
    if (error != 0) {
        ::unlink(native(target).constData());
        return fail(why, fromSource ? source : target, error);
    }
    return true;
}

void removeTemporary(const QString& temporary)
{
    for (const QString& name : namesOf(temporary, Temporary::Database))
        ::unlink(native(name).constData());
    unlist(temporary);
}

bool publishNoReplace(const QString& temporary, const QString& target, QString* why)
{
    int error = 0;
    if (!linkNoReplace(temporary, target, &error))
        return fail(why, target, error);
    unlist(temporary);
    // The file is complete under its name; a folder that cannot be synced does not undo that.
    syncFolder(folderOf(target));
    return true;
}

bool replaceFile(const QString& temporary, const QString& target, QString* why)
{
    if (::rename(native(temporary).constData(), native(target).constData()) != 0)
        return fail(why, target, errno);
    unlist(temporary);
    // The new content is in place and cannot be taken back; the sync only makes it last.
    syncFolder(folderOf(target));
    return true;
}

bool replaceKeeping(const QString& replacement, const QString& target, const QString& kept, QString* why,
                    const std::function<void(KeepingStep)>& onStep)
{
    const auto step = [&](KeepingStep done) {
        if (onStep)
            onStep(done);
    };
    bool moved = false;
    const QString old = secondName(target, QFileInfo(target).fileName(), &moved, why);
    if (old.isEmpty())
        return false;
    step(KeepingStep::OldNamedTwice);
    if (::rename(native(replacement).constData(), native(target).constData()) != 0) {
        const int error = errno;
        if (moved)
            ::rename(native(old).constData(), native(target).constData());
        else
            ::unlink(native(old).constData());
        pendingDeletions().remove({old});
        return fail(why, target, error);
    }
    unlist(replacement);
    // The old data now lives on under its second name only, which no start may take away from
    // here on; if that name cannot become the kept one, it stays where it is rather than being
    // lost.
    pendingDeletions().remove({old});
    step(KeepingStep::Replaced);
    replaceFile(old, kept);
    syncFolder(folderOf(target));
    step(KeepingStep::Kept);
    return true;
}

bool canWriteIn(const QString& folder)
{
    // The effective ids and capabilities decide, as they do when a file is made.
    return ::faccessat(AT_FDCWD, native(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool syncFolder(const QString& folder, QString* why)
{
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(why, folder, errno);
    int error = 0;
    // Some file systems cannot sync a folder at all (EINVAL); their names are as safe as they get.
    if (::fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    ::close(fd);
    return error == 0 || fail(why, folder, error);
}

} // namespace korimo::platform
