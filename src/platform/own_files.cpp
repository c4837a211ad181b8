#include "platform/own_files.h"

#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korimo::platform {
namespace {

const QLatin1String kTemporaryMark(".korimo-");
constexpr int kRandomDigits = 7; // a 32-bit number in base 36

bool isRandomDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// A descriptor that closes itself.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) { }
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }

private:
    int fd_;
};

// Opens the folder one name at a time from the root, following no link on the way: a link
// anywhere, a "." or "..", or a missing folder gives -1.
int openFolderWithoutLinks(const QString& folder)
{
    int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (fd < 0)
            return -1;
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        const int next = ::openat(fd, QFile::encodeName(part).constData(),
                                  O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the folder behind fd is a data folder: the user data folder, or one that holds the
// working file as Data/Data.mdb.
bool isDataFolder(int fd, const QString& listFolder)
{
    struct stat folder { };
    struct stat own { };
    if (::fstat(fd, &folder) == 0 && ::stat(QFile::encodeName(listFolder).constData(), &own) == 0
        && sameFile(folder, own))
        return true;
    const Descriptor data(::openat(fd, "Data", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat working { };
    return data.get() >= 0 && ::fstatat(data.get(), "Data.mdb", &working, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(working.st_mode);
}

} // namespace

QStringList databaseSideSuffixes()
{
    return {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
}

QString temporaryNameIn(const QString& folder, const QString& hint)
{
    const QString random = QString::number(QRandomGenerator::global()->generate(), 36);
    return folder + QStringLiteral("/.") + hint + kTemporaryMark
        + QString(kRandomDigits - random.size(), QLatin1Char('0')) + random;
}

bool isTemporaryName(const QString& fileName)
{
    QString name = fileName;
    for (const QString& suffix : databaseSideSuffixes())
        if (name.endsWith(suffix)) {
            name.chop(suffix.size());
            break;
        }
    const qsizetype tail = kTemporaryMark.size() + kRandomDigits;
    // A dot, at least one letter of the hint, the mark, the digits.
    if (name.size() < 2 + tail || !name.startsWith(QLatin1Char('.')))
        return false;
    if (QStringView(name).sliced(name.size() - tail, kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (qsizetype i = name.size() - kRandomDigits; i < name.size(); ++i)
        if (!isRandomDigit(name.at(i)))
            return false;
    return true;
}

int createFileAnew(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat there { };
    if (::lstat(name.constData(), &there) == 0) {
        if (S_ISREG(there.st_mode) && isFileInUse(path)) {
            errno = ETXTBSY;
            return -1;
        }
        // A link goes, never the file it points to; so does an earlier file of ours. Anything else
        // stays, and the creation below fails on it.
        if (S_ISLNK(there.st_mode) || (S_ISREG(there.st_mode) && there.st_uid == ::geteuid()))
            ::unlink(name.constData());
    }
    // Exclusive: whatever took the name meanwhile, a link included, is not written.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0)
        ::fchmod(fd, mode); // the creation mask may have taken bits away
    return fd;
}

FileIdentity identityOf(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return {};
    return {st.st_dev, st.st_ino};
}

bool nameHolds(const QString& path, const FileIdentity& file)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == file.device
        && st.st_ino == file.inode;
}

Removal removeLeftover(const QString& path, const QString& listFolder)
{
    if (!path.startsWith(QLatin1Char('/')) || QDir::cleanPath(path) != path || path.contains(QChar(0)))
        return Removal::Refused;
    const QFileInfo info(path);
    const QString fileName = info.fileName();
    const bool updater = fileName == QLatin1String(kUpdaterFileName);
    if (!updater && !isTemporaryName(fileName))
        return Removal::Refused;

    const Descriptor folder(openFolderWithoutLinks(info.path()));
    if (folder.get() < 0)
        return errno == ENOENT ? Removal::Done : Removal::Refused;
    const QByteArray name = QFile::encodeName(fileName);
    struct stat st { };
    if (::fstatat(folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Removal::Done : Removal::Refused;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return Removal::Refused;
    if (updater && !isDataFolder(folder.get(), listFolder))
        return Removal::Refused;

    // The folder was reached without a link, so the path names this very file.
    if (isFileInUse(path))
        return Removal::Kept;
    // Removing a name, in the folder opened above: should another file have taken the name since
    // it was looked at, only that name goes, never a file a link points to.
    if (::unlinkat(folder.get(), name.constData(), 0) != 0)
        return errno == ENOENT ? Removal::Done : Removal::Kept;
    return Removal::Done;
}

QString listedForm(const QString& path)
{
    const QFileInfo info(QDir::cleanPath(path));
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return info.filePath();
    return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + info.fileName();
}

} // namespace korimo::platform
