// The fair floor of Korimo's start, as a child process of the start-up benchmark: the least that
// any program showing Korimo's window over Korimo's encrypted file has to do. It opens the working
// file on a thread of its own, the key derivation and all, while it shows an empty window of the
// main window's size with one Chinese label in the main window's face; it is done when the window
// has been painted once and the file is open, whichever comes last.
//
//   fair_floor_probe <program folder>
//
// Output and exit codes as startup_probe's; 4 when the file does not open.

#include "probe_window.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "platform/fonts.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <unistd.h>

int main(int argc, char** argv)
{
    const long long main_at = korimo::probe::monotonicNanoseconds();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    korimo::Connection working_file;
    working_file.setConnectionString(
        korimo::BuildConnectionString(korimo::dataFilePath(QString::fromLocal8Bit(argv[1]))));
    std::future<void> opened = std::async(std::launch::async, [&working_file] { working_file.connect(); });

    QApplication app(argc, argv);
    QWidget window;
    window.resize(865, 682);
    QLabel label(QStringLiteral("体温曲线"), &window);
    QFont face = korimo::platform::lookFont(QStringLiteral("宋体"));
    face.setPixelSize(12);
    label.setFont(face);
    label.move(20, 268);
    return korimo::probe::showUntilPainted(window, main_at, 0, [&opened] {
        try {
            opened.get();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "startup-probe: the working file does not open: %s\n", e.what());
            std::fflush(stderr);
            ::_exit(4);
        }
    });
}
