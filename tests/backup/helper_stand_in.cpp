// Stands in for korimo-restore in the tests: waits KORIMO_TEST_HELPER_DELAY_MS milliseconds when
// that is set, writes its own command line and environment to the file KORIMO_TEST_HELPER_RECORD
// names when that is set, and then becomes the real helper with the same arguments and the same
// standard input.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (const char* delay = std::getenv("KORIMO_TEST_HELPER_DELAY_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
    if (const char* record = std::getenv("KORIMO_TEST_HELPER_RECORD")) {
        if (std::FILE* out = std::fopen(record, "w")) {
            std::fputs("--argv--\n", out);
            for (int i = 0; i < argc; ++i)
                std::fprintf(out, "%s\n", argv[i]);
            std::fputs("--environment--\n", out);
            for (char** e = environ; *e != nullptr; ++e)
                std::fprintf(out, "%s\n", *e);
            std::fclose(out);
        }
    }
    argv[0] = const_cast<char*>(REAL_HELPER);
    ::execv(REAL_HELPER, argv);
    std::perror("execv");
    return 1;
}
