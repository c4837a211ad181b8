#pragma once

#include "app/program_paths.h"

#include <memory>

class QApplication;

namespace korimo {

class TFrm_Main;

// The start of the program, step by step, shared by main() and the start-up benchmark so that
// what is measured is what runs.

// Before the application object exists: begins deriving the key of the working file, the
// longest step of the start, on a thread of its own; everything else runs beside it.
void beginStart(const ProgramPaths& paths);

// Once it exists: the application's name, icon, faces and skin, then the main window, ready to
// show. A working file with a passphrase of the user's own is asked about before the window's
// FormCreate, so before any of its boxes; null when the user cancelled that question (取消 ends
// the program there, the file untouched).
std::unique_ptr<TFrm_Main> startMainWindow(QApplication& app, const ProgramPaths& paths);

} // namespace korimo
