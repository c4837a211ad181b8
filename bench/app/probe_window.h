#pragma once

// What the start-up probes share: the clock their parent reads too, and the end of the first
// paint of the window a probe starts.

#include <functional>

class QWidget;

namespace korimo::probe {

// CLOCK_MONOTONIC, in nanoseconds: the parent subtracts its own reading, taken just before it
// spawned the probe.
long long monotonicNanoseconds();

// Shows window and runs the event loop until the window's first paint is over and alsoDone()
// has returned (whatever else the start waits for), then prints the one line the parent reads,
// "startup-probe main_ns=<n> shown_ns=<n> typing_ns=<n>", and returns 0. Returns 3 when the
// window was not painted within a minute.
int showUntilPainted(QWidget& window, long long mainNs, long long typingNs, const std::function<void()>& alsoDone = {});

} // namespace korimo::probe
