#include "app/main_window.h"
#include "app/program_paths.h"
#include "app/start_up.h"
#include "core/secure_memory.h"
#include "platform/end_request.h"
#include "platform/process.h"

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
    // Before anything reads a passphrase or a key: no core file holds them, no other process
    // reads them.
    korimo::protectProcessMemory();
    // What earlier runs left behind goes first (an updater that has run, the hidden copies of a
    // backup or restore that was killed), unless another running Korimo may still be at work.
    korimo::platform::runPendingDeletions();
    // Portable or installed is decided once, here, before anything opens a file: the key
    // derivation below already needs the working file's place.
    const korimo::ProgramPaths paths = korimo::prepareProgramPaths(programFolder());
    korimo::beginStart(paths);

    QApplication app(argc, argv);
    const std::unique_ptr<korimo::TFrm_Main> Frm_Main = korimo::startMainWindow(app, paths);
    if (!Frm_Main)
        return 0;
    // Asked to end from outside (shutdown, kill, Ctrl+C in its terminal), the program closes its
    // windows as the user would, so that what is being typed is stored first and a download
    // stops as "取消" stops it.
    korimo::platform::closeOnEndRequest(*Frm_Main);
    Frm_Main->show();
    return QApplication::exec();
}
