#include "widgets/split_button.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMenu>

namespace korimo {
namespace {

// Qt reads a tool button with a menu beside its face as a menu alone: its actions are "show menu"
// twice, and a screen reader's user could never press it. Here the face is a button that
// presses, and the menu is one action more.
class AccessibleSplitButton final : public QAccessibleWidget {
public:
    explicit AccessibleSplitButton(SplitButton* button) : QAccessibleWidget(button, QAccessible::Button) { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && button()->accessibleName().isEmpty()) {
            QString shown = button()->text();
            return shown.remove(QLatin1Char('&'));
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = button()->menu() != nullptr;
        s.pressed = button()->isDown();
        return s;
    }

    int childCount() const override { return button()->menu() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && button()->menu() != nullptr ? QAccessible::queryAccessibleInterface(button()->menu())
                                                         : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child != nullptr && button()->menu() != nullptr && child->object() == button()->menu() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled()) {
            names << pressAction();
            if (button()->menu() != nullptr)
                names << showMenuAction();
        }
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (!button()->isEnabled())
            return;
        if (action == pressAction()) {
            button()->click();
        } else if (action == showMenuAction()) {
            // The menu runs a loop of its own until it closes: the screen reader's call returns
            // first, as it does for a press.
            QMetaObject::invokeMethod(button(), &QToolButton::showMenu, Qt::QueuedConnection);
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    QStringList keyBindingsForAction(const QString& action) const override
    {
        if (action == pressAction() && !button()->shortcut().isEmpty())
            return {button()->shortcut().toString(QKeySequence::NativeText)};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    SplitButton* button() const { return static_cast<SplitButton*>(widget()); }
};

QAccessibleInterface* accessibleSplitButton(const QString& className, QObject* object)
{
    if (className == QLatin1String(SplitButton::staticMetaObject.className()) && object != nullptr)
        return new AccessibleSplitButton(static_cast<SplitButton*>(object));
    return nullptr;
}

} // namespace

SplitButton::SplitButton(QWidget* parent) : QToolButton(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleSplitButton);
        return true;
    }();
    (void)installed;
    setPopupMode(QToolButton::MenuButtonPopup);
}

void SplitButton::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Down && menu() != nullptr
        && (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier)) {
        showMenu();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace korimo
