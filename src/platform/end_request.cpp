#include "platform/end_request.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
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
    if (g_wakeup[0] < 0
        && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_wakeup) != 0)
        return; // the signals keep ending the program at once
    delete g_notifier;
    g_notifier = new QSocketNotifier(g_wakeup[1], QSocketNotifier::Read, context);
    QObject::connect(g_notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
        char bytes[64];
        while (::read(g_wakeup[1], bytes, sizeof bytes) > 0) {
        }
        handler();
    });
    struct sigaction action = {};
    action.sa_handler = noteEndRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

} // namespace korimo::platform
