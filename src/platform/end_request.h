#pragma once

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

// Asked to end from outside, the program ends as if the user closed every window in turn: first
// what stands in front of the main window (a menu, then the modal windows, the innermost first,
// each as its close box closes it: a question answered No, a download cancelled), then the main
// window, which stores what is still being typed. A window goes only once the command that ran
// in the window closed before it has returned, so that no command loses its window under it.
// When a window refuses to close, the program goes on, as it would for the user.
void closeOnEndRequest(QWidget& mainWindow);

} // namespace korimo::platform
