#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korimo::platform {

QString userDataFolderFrom(const QString& xdgDataHome, const QString& home)
{
    QString base = QDir::isAbsolutePath(xdgDataHome) ? xdgDataHome : home + QStringLiteral("/.local/share");
    while (base.endsWith(QLatin1Char('/')) && base.size() > 1)
        base.chop(1);
    return base + QStringLiteral("/korimo/");
}

QString userDataFolder()
{
    // Through QStandardPaths, which reads XDG_DATA_HOME, so that the test mode of its tests keeps
    // them out of the user's own folder too.
    return userDataFolderFrom(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation), QDir::homePath());
}

bool makePrivateFolder(const QString& folder)
{
    // The missing folders, outermost first.
    QStringList missing;
    for (QString path = QDir::cleanPath(QDir(folder).absolutePath()); !QFileInfo::exists(path);) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).absolutePath();
        if (parent == path)
            break;
        path = parent;
    }
    for (const QString& path : missing) {
        const QByteArray name = QFile::encodeName(path);
        if (::mkdir(name.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue; // made meanwhile by someone else: theirs to set
            return false;
        }
        // The creation mask may have taken bits away (a mask of 0200 would leave a folder the
        // owner cannot write to). Set on the folder just made, never on a link put in its place.
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            ::fchmod(fd, 0700);
            ::close(fd);
        }
    }
    return QFileInfo(folder).isDir();
}

} // namespace korimo::platform
