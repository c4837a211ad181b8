// korimo-restore SOURCE TARGET: writes the cycles and day records of SOURCE, a copy of the file the
// user chose to restore, into TARGET, a new database of Korimo's own schema. Exit code 0 when
// TARGET is ready to replace the working file; otherwise 1, with the reason on standard error.
// Korimo runs it as a process of its own: a crafted file can crash the database engine, and a
// crash must end this process, not the program with the user's unsaved work.
#include "data/import.h"

#include <QFile>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: korimo-restore SOURCE TARGET\n");
        return 2;
    }
    try {
        korimo::importKorimoData(QFile::decodeName(argv[1]), QFile::decodeName(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
