/*
 * Backs the guarded() wrapper: a handler is skipped when its window stands behind another modal
 * window, and an error escaping it is shown through the program's dialogs, a Refusal as a plain
 * message and anything else as an error box.
 */
#include "platform/guard.h"

#include "platform/dialogs.h"

#include <QApplication>
#include <QWidget>

namespace korimo {

QString errorBoxText(const QString& message)
{
    // Compares code units with "." (U+002E): "失败" becomes "失败." and a letter gets a stop, while
    // "done." or "done!" stay as they are.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

bool isBehindModalWindow(const QWidget* parent)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (parent == nullptr || modal == nullptr)
        return false;
    const QWidget* own = parent->window();
    if (own == modal)
        return false;
    if (modal->windowModality() == Qt::ApplicationModal)
        return true;
    // A window-modal window holds back only the windows it stands over.
    for (const QWidget* below = modal->parentWidget(); below != nullptr; below = below->parentWidget())
        if (below->window() == own)
            return true;
    return false;
}

void showUncaughtError(QWidget* parent, const std::exception& error)
{
    if (const auto* refusal = dynamic_cast<const Refusal*>(&error)) {
        platform::dialogs().message(parent, refusal->message());
        return;
    }
    const auto* own = dynamic_cast<const Error*>(&error);
    const QString message = own != nullptr ? own->message() : QString::fromUtf8(error.what());
    platform::dialogs().error(parent, errorBoxText(message));
}

} // namespace korimo
