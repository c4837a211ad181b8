#include "app/start_up.h"

#include "app/icons.h"
#include "app/main_window.h"
#include "app/skin.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "platform/fonts.h"
#include "platform/translation.h"
#include "privacy/unlock_window.h"

#include <QApplication>

namespace korimo {

void beginStart(const ProgramPaths& paths)
{
    Connection::beginConnect(BuildConnectionString(dataFilePath(paths.dataFolder)));
}

std::unique_ptr<TFrm_Main> startMainWindow(QApplication& app, const ProgramPaths& paths)
{
    QApplication::setApplicationName(QStringLiteral("Korimo"));
    // The desktop matches the window to its menu entry, korimo.desktop, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("korimo"));
    // Every window of the program, the backup and update windows too, shows Korimo's icon.
    QApplication::setWindowIcon(applicationIcon());
    // Before the first window: the file dialogs and Qt's standard buttons speak Chinese.
    platform::installQtChinese(app);
    platform::installLookFaces();
    applySkin(app);
    const QString dataFile = dataFilePath(paths.dataFolder);
    return TFrm_Main::startUp(paths.programFolder, paths.dataFolder,
                              [&dataFile] { return privacy::unlockWorkingFile(dataFile); });
}

} // namespace korimo
