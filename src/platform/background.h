#pragma once

#include <exception>
#include <functional>

class QObject;

namespace korimo::platform {

// Runs work on a thread of its own, then done on the thread of context (the GUI thread) once work
// has returned, with the error work ended in (null when it ended normally). The program goes on
// meanwhile: windows repaint and take events, so a window waiting on work shows itself busy and
// keeps its input away. done is not called when context is gone by then.
void runInBackground(QObject* context, std::function<void()> work, std::function<void(std::exception_ptr)> done);

// The same, waited for: returns once work has returned, with its error rethrown here, while the
// event loop goes on.
void waitInBackground(const std::function<void()>& work);

} // namespace korimo::platform
