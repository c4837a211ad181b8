#include "platform/end_request.h"

#include <QApplication>
#include <QList>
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
// Lock-free, so that the signal handler may set it.
std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// An Ending runs (GUI thread only).
bool g_ending = false;

void noteEndRequest(int)
{
    g_requested.store(true);
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wakeup[0], &byte, 1);
    errno = saved;
}

QPointer<QSocketNotifier> g_notifier;

} // namespace

const std::atomic<bool>& endRequestFlag()
{
    return g_requested;
}

bool endRequested()
{
    return g_ending;
}

void onEndRequest(QObject* context, std::function<void()> handler)
{
    g_requested.store(false);
    if (g_wakeup[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_wakeup) != 0)
        return; // the signals keep ending the program at once
    delete g_notifier;
    g_notifier = new QSocketNotifier(g_wakeup[1], QSocketNotifier::Read, context);
    QObject::connect(g_notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char bytes[64];
        while (::read(g_wakeup[1], bytes, sizeof bytes) > 0) { }
        handler();
        g_requested.store(false);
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
        g_ending = true;
        waiting_ = false;
        timer_.start();
        step();
    }

private:
    void step()
    {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        // The main event loop runs at level 1 (nothing runs at 0 before it starts); every modal
        // window and menu running its own loop adds one.
        const int level = QThread::currentThread()->loopLevel();
        QWidget* modal = QApplication::activeModalWidget();
        if (waiting_ && level >= closed_level_ && (modal == nullptr || open_before_.contains(modal)))
            return; // the command of the window closed last has not returned yet
        if (modal != nullptr) {
            close(modal, level);
            return;
        }
        if (level > 1)
            return; // a command still runs its own loop without a window: let it finish
        // The main window stores what is being typed as it closes; it stays open only while a box
        // of its own is up, which the next steps close. Once it is gone, so is the program.
        if (main_.isVisible())
            main_.close();
        if (!main_.isVisible()) {
            timer_.stop();
            g_ending = false;
        }
    }

    void close(QWidget* modal, int level)
    {
        open_before_.clear();
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != modal && widget->isVisible() && widget->isModal())
                open_before_.append(widget);
        if (!modal->close()) {
            // Busy with work that runs to its end (a restore, a change of key): asked again at
            // the next step, until the work is done and the window lets itself be closed.
            waiting_ = false;
            return;
        }
        waiting_ = true;
        closed_level_ = level;
    }

    QWidget& main_;
    QTimer timer_;
    // Whether a window was closed last, the loop level it ran at, and the modal windows open
    // behind it then.
    bool waiting_ = false;
    int closed_level_ = 0;
    QList<QPointer<QWidget>> open_before_;
};

} // namespace

void closeOnEndRequest(QWidget& mainWindow)
{
    auto* ending = new Ending(mainWindow);
    onEndRequest(&mainWindow, [ending] { ending->start(); });
}

} // namespace korimo::platform
