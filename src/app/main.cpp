#include "app/icons.h"
#include "app/main_window.h"
#include "app/program_paths.h"
#include "app/skin.h"
#include "platform/end_request.h"
#include "platform/fonts.h"
#include "platform/process.h"

#include "data/connection.h"
#include "data/connection_string.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// The folder of the running executable, with its separator: the program folder.
QString programFolder()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath() + QLatin1Char('/');
}

} // namespace

int main(int argc, char** argv)
{
    // What earlier runs left behind goes first (an updater that has run, the hidden copies of a
    // backup or restore that was killed), unless another running Korimo may still be at work.
    korimo::platform::runPendingDeletions();
    // Portable or installed is decided once, here, before anything opens a file: the key
    // derivation below already needs the working file's place.
    const korimo::ProgramPaths paths = korimo::prepareProgramPaths(programFolder());
    // Deriving the key of the encrypted working file is the longest step of the start: it runs
    // beside everything else from here on, and the main window's connect takes its result.
    korimo::Connection::beginConnect(
        korimo::BuildConnectionString(korimo::dataFilePath(paths.dataFolder)));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korimo"));
    // The desktop matches the window to its menu entry, korimo.desktop, by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("korimo"));
    // Every window of the program, the backup and update windows too, shows Korimo's icon.
    QApplication::setWindowIcon(korimo::applicationIcon());
    korimo::platform::installLookFaces();
    korimo::applySkin(app);

    korimo::TFrm_Main Frm_Main(paths.programFolder, paths.dataFolder);
    // Asked to end from outside (shutdown, kill, Ctrl+C in its terminal), the program closes its
    // windows as the user would, so that what is being typed is stored first and a download
    // stops as "取消" stops it.
    korimo::platform::closeOnEndRequest(Frm_Main);
    Frm_Main.show();
    return QApplication::exec();
}
