#pragma once

#include <atomic>
#include <functional>

class QObject;
class QWidget;

namespace korimo::platform {

// When the system or the user's terminal asks the program to end (SIGTERM at shutdown or from
// kill, SIGHUP when its terminal goes away, SIGINT on Ctrl+C), calls handler on the GUI thread
// instead of ending at once, so that the program can end as if its window were closed: what is
// still being typed gets stored first. The handler is called for as long as context lives; a
// later install replaces it.
void onEndRequest(QObject* context, std::function<void()> handler);

// Set from the signal handler itself when an end request comes, until the handler has run on the
// GUI thread: work that blocks the GUI thread meanwhile, such as a network request, gives up when
// it sees it, so that the request is heard at once.
const std::atomic<bool>& endRequestFlag();
// True while the program ends on an end request (closeOnEndRequest): it ends whatever it was
// doing, and what cannot be stored (a text the grid refuses) is given up rather than keep the
// program running.
bool endRequested();

// Asked to end from outside, the program ends as if the user closed every window in turn: first
// what stands in front of the main window (a menu, then the modal windows, the innermost first,
// each as its close box closes it: a question answered No, a download cancelled), then the main
// window, which stores what is still being typed. A window goes only once the command that ran
// in the window closed before it has returned, so that no command loses its window under it; a
// window that opens after it (the next box of the same command) is closed in turn. A window busy
// with work that refuses to close is asked again until it closes, and the main window last.
void closeOnEndRequest(QWidget& mainWindow);

} // namespace korimo::platform
