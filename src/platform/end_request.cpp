#include "platform/end_request.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korimo::platform {
namespace {

// A signal handler may do almost nothing: it writes one byte, and the event loop, watching the
// other end, does the rest on the GUI thread.
int g_wakeup[2] = {-1, -1};

void noteEndRequest(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wakeup[0], &byte, 1);
    errno = saved;
}

QPointer<QSocketNotifier> g_notifier;

} // namespace

void onEndRequest(QObject* context, std::function<void()> handler)
{
    if (g_wakeup[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_wakeup) != 0)
        return; // the signals keep ending the program at once
    delete g_notifier;
    g_notifier = new QSocketNotifier(g_wakeup[1], QSocketNotifier::Read, context);
    QObject::connect(g_notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char bytes[64];
        while (::read(g_wakeup[1], bytes, sizeof bytes) > 0) { }
        handler();
    });
    struct sigaction action = {};
    action.sa_handler = noteEndRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

namespace {

// Closes the windows of the program one at a time, the main window last; see closeOnEndRequest.
class Ending final : public QObject {
public:
    explicit Ending(QWidget& mainWindow) : QObject(&mainWindow), main_(mainWindow)
    {
        timer_.setInterval(10);
        connect(&timer_, &QTimer::timeout, this, &Ending::step);
    }

    void start()
    {
        wait_below_ = INT_MAX;
        timer_.start();
        step();
    }

private:
    void step()
    {
        // The main event loop runs at level 1 (nothing runs at 0 before it starts); every modal
        // window and menu running its own loop adds one.
        const int level = QThread::currentThread()->loopLevel();
        if (level >= wait_below_ && level > 1)
            return; // the command of the window closed last has not returned yet
        wait_below_ = level;
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (!modal->close())
                timer_.stop();
            return;
        }
        if (level > 1)
            return; // a command still runs its own loop without a window: let it finish
        timer_.stop();
        main_.close();
    }

    QWidget& main_;
    QTimer timer_;
    int wait_below_ = INT_MAX;
};

} // namespace

void closeOnEndRequest(QWidget& mainWindow)
{
    auto* ending = new Ending(mainWindow);
    onEndRequest(&mainWindow, [ending] { ending->start(); });
}

} // namespace korimo::platform
