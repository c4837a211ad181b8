#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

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

} // namespace korimo::platform
