#pragma once

#include <functional>

class QObject;

namespace korimo::platform {

// When the system or the user's terminal asks the program to end (SIGTERM at shutdown or from
// kill, SIGHUP when its terminal goes away, SIGINT on Ctrl+C), calls handler on the GUI thread
// instead of ending at once, so that the program can end as if its window were closed: what is
// still being typed gets stored first. The handler is called for as long as context lives; a
// later install replaces it.
void onEndRequest(QObject* context, std::function<void()> handler);

} // namespace korimo::platform
