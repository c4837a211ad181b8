#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace korimo::platform {
namespace {

bool inGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == group)
            return true;
    return false;
}

} // namespace

QString userDataFolderFrom(const QString& xdgDataHome, const QString& home)
{
    QString base = QDir::isAbsolutePath(xdgDataHome) ? xdgDataHome
                                                     : home + QStringLiteral("/.local/share");
    while (base.endsWith(QLatin1Char('/')) && base.size() > 1)
        base.chop(1);
    return base + QStringLiteral("/korimo/");
}

QString userDataFolder()
{
    // Through QStandardPaths, which reads XDG_DATA_HOME, so that the test mode of its tests keeps
    // them out of the user's own folder too.
    return userDataFolderFrom(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                              QDir::homePath());
}

bool isWritableFolder(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    mode_t bit = S_IWOTH;
    if (st.st_uid == ::geteuid())
        bit = S_IWUSR;
    else if (inGroup(st.st_gid))
        bit = S_IWGRP;
    if ((st.st_mode & bit) == 0)
        return false;
    return ::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace korimo::platform
