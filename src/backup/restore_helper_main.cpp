// korimo-restore SOURCE TARGET [PARENT]: writes the cycles and day records of SOURCE, a copy of the
// file the user chose to restore, into TARGET, a new database of Korimo's own schema. Exit code 0
// when TARGET is ready to replace the working file; otherwise 1, with the reason on standard
// error. Korimo runs it as a process of its own: a crafted file can crash the database engine,
// and a crash must end this process, not the program with the user's unsaved work. PARENT is
// Korimo's process id: the helper ends as soon as Korimo ends, however Korimo ends, so that no
// restore goes on writing a file nobody will use.
#include "data/import.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: korimo-restore SOURCE TARGET [PARENT]\n");
        return 2;
    }
    if (argc == 4) {
        const long parent = std::strtol(argv[3], nullptr, 10);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have ended before the line above took effect.
        if (::getppid() != parent)
            return 1;
    }
    try {
        korimo::importKorimoData(QFile::decodeName(argv[1]), QFile::decodeName(argv[2]));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
