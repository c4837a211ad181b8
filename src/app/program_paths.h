#pragma once

#include <QString>

namespace korimo {

// Where Korimo finds its files. A portable Korimo (the build folder, an unpacked folder, a per-user
// copy) keeps everything beside the program. An installed Korimo (the install rules and the
// package put a mark beside the program) reads its program files from there and writes only under
// the user's data folder, whoever runs it: the superuser could write beside the program, and a
// package's folders are as writable to root as any other package's.
enum class Layout { Portable, Installed };

// The file the install rules put beside an installed program; its presence alone makes Korimo
// installed.
inline constexpr char kInstalledMark[] = "installed";

// What the layout is decided from.
struct LayoutFacts {
    QString programFolder;              // the folder of the running executable
    bool installedMark = false;         // programFolder + kInstalledMark exists
    QString userDataFolder;             // Korimo's folder among the user's data
    bool userWorkingFileExists = false; // userDataFolder + "Data/Data.mdb"
};

struct ProgramPaths {
    Layout layout = Layout::Portable;
    // AppPath: help, the demonstration file, Version.ini and the restore helper. With separator.
    QString programFolder;
    // The working file Data/Data.mdb, its kept copy of a restore and the update download. With
    // separator.
    QString dataFolder;
    // Only an installed Korimo on its first start for this user makes a working file: a portable
    // one comes with its own, and a missing one is reported as the engine reports it.
    bool createWorkingFile = false;
};

ProgramPaths decideProgramPaths(const LayoutFacts& facts);

// The same decision for the program in programFolder, with nothing made: for a command that only
// reads the working file (korimo --print-key).
ProgramPaths findProgramPaths(const QString& programFolder);

// The start-up step before anything touches a file: decides the layout for the program in
// programFolder and, on an installed Korimo's first start, creates the user's working file with
// Korimo's schema (never replacing one). A working file that cannot be made is left to the
// connect to report.
ProgramPaths prepareProgramPaths(const QString& programFolder);

} // namespace korimo
