#pragma once

#include "core/error.h"

#include <QString>

#include <exception>

class QWidget;

namespace korimo {

// The text of the error box: the error's message with a full stop appended when it is not empty
// and its last character sorts after "." (so an engine message ending in a full stop gets none).
QString errorBoxText(const QString& message);

// Shows an error that no command caught: title "Korimo", error-stop icon, OK. A Refusal is no
// failure and is shown as a plain message, its text as it stands.
void showUncaughtError(QWidget* parent, const std::exception& error);

// True while a modal window other than parent's own window is open: what stands behind a modal
// window runs no command. The windowing system holds back the mouse and the keyboard, but the
// accessibility action "press" and a timer's click reach a button directly.
bool isBehindModalWindow(const QWidget* parent);

// Every handler of the program's windows is entered through this guard: an error escaping the
// handler ends it, is shown in the error box, and the program goes on. No exception ever crosses
// the Qt event loop. Behind a modal window the handler does not run at all.
template <class F> void guarded(QWidget* parent, F&& handler)
{
    if (isBehindModalWindow(parent))
        return;
    try {
        handler();
    } catch (const std::exception& e) {
        showUncaughtError(parent, e);
    } catch (...) {
        showUncaughtError(parent, Error(QStringLiteral("未知错误")));
    }
}

} // namespace korimo
