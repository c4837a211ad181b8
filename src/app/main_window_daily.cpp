// The main window's daily commands: "今天" and "新周期", and the shortcuts of every command.
#include "app/main_window.h"

#include "data/query.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "records/new_cycle.h"
#include "records/todays_day.h"
#include "widgets/db_grid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace korimo {
namespace {

QString dayText(const QDate& day)
{
    return dateText(toDateTimeValue(day));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// "今天"

void TFrm_Main::ToolButton17Click()
{
    // Like every switch to another cycle, it stores what is being typed first.
    if (!storePendingEdits())
        return;
    const QDate today = platform::today();
    const bool demonstration = CheckBox1->isChecked();
    const qint64 id = records::cycleHoldingDay(Conn, today);
    if (id != 0) {
        if (!selectCycle(id))
            return;
    } else if (demonstration) {
        platform::dialogs().message(this, QStringLiteral("演示数据中没有包含今天（%1）的周期。").arg(dayText(today)));
        return;
    } else {
        // Her period may have begun a day or two ago: the question of "新周期", today proposed.
        const QString ask = QStringLiteral("没有包含今天（%1）的周期。\n").arg(dayText(today)) + records::kAskFirstDay;
        const std::optional<QDate> first = platform::dialogs().askDate(this, ask, today);
        if (!first || !records::startNewCycle(this, cycleContext(), *first, today))
            return;
    }
    showDay(today, !demonstration);
}

bool TFrm_Main::selectCycle(qint64 id)
{
    if (!Q1->isOpen() || !Q1->locate(QStringLiteral("编号"), {id}))
        return false;
    DBGrid1CellClick(DBGrid1->currentColumn()); // as a click on that row would
    return true;
}

void TFrm_Main::showDay(const QDate& day, bool edit)
{
    const int row = records::rowOfDay(*Q2, day);
    if (row < 0)
        return;
    Q2->moveTo(row);
    for (int column = 0; column < DBGrid2->columnCount(); ++column)
        if (DBGrid2->column(column).fieldName == QStringLiteral("体温"))
            DBGrid2->setCurrentColumn(column);
    if (!edit)
        return;
    // The read-only rule follows the cycle just selected, whatever column was current before.
    DBGrid2ColEnter(DBGrid2->currentColumn());
    DBGrid2->setFocus(Qt::OtherFocusReason);
    DBGrid2->showEditor();
}

// ---------------------------------------------------------------------------------------------
// "新周期"

void TFrm_Main::N6Click()
{
    if (demonstrationRefuses())
        return;
    if (!storePendingEdits())
        return;
    const QDate today = platform::today();
    const std::optional<QDate> first = platform::dialogs().askDate(this, records::kAskFirstDay, today);
    // As after "今天": when the new cycle holds today, today's reading can be typed at once.
    if (first && records::startNewCycle(this, cycleContext(), *first, today))
        showDay(today, true);
}

// ---------------------------------------------------------------------------------------------
// Keys

bool TFrm_Main::spaceTogglesFlag(const QKeyEvent& event)
{
    // Space on a flag cell toggles it as a click does; "√" and "－" are on no keyboard. An open
    // editor takes the blank as text, as any other cell's does.
    if (event.key() != Qt::Key_Space || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier
        || DBGrid2->isEditing())
        return false;
    const QString field = DBGrid2->currentFieldName();
    if (field != QStringLiteral("月经") && field != QStringLiteral("同房"))
        return false;
    DBGrid2CellClick(DBGrid2->currentColumn());
    return true;
}

void TFrm_Main::createShortcuts()
{
    struct Command {
        QKeySequence keys;
        QAbstractButton* button; // where the shortcut is told
        // The command, when it is an item of the button's menu: the item carries the keys, so
        // that the menu shows them and no second action claims them.
        QAction* menuItem;
        bool buttonsOwn; // told as the button's own key rather than as its menu's
    };
    const Command commands[] = {
        {QKeySequence(Qt::Key_F1), ToolButton10, nullptr, true},
        {QKeySequence(Qt::CTRL | Qt::Key_P), ToolButton1, nullptr, true},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), ToolButton13, nullptr, true},
        {QKeySequence(Qt::CTRL | Qt::Key_S), Button4, nullptr, true},
        {QKeySequence(Qt::Key_F5), Button5, nullptr, true},
        {QKeySequence(Qt::CTRL | Qt::Key_T), ToolButton17, N5, true},
        {QKeySequence(Qt::CTRL | Qt::Key_N), ToolButton17, N6, false},
    };
    for (const Command& c : commands) {
        QAction* action = c.menuItem;
        if (action == nullptr) {
            action = new QAction(this);
            QAbstractButton* button = c.button;
            connect(action, &QAction::triggered, this, [this, button] { pressByShortcut(button); });
        }
        action->setShortcut(c.keys);
        // The window's own action: the keys work wherever the focus is in it, a grid and its
        // editor included. One action per key: two would make Qt run neither.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        // Told where a screen reader reads the button, and beside a menu item.
        const QString keys = c.keys.toString(QKeySequence::NativeText);
        QString told = c.button->accessibleDescription();
        if (c.buttonsOwn)
            told = QStringLiteral("快捷键：%1。").arg(keys) + told;
        else
            told += QStringLiteral("菜单中的“%1”：%2。").arg(c.menuItem->text(), keys);
        c.button->setAccessibleDescription(told);
    }
    // The menu itself, and the item that has no key of its own.
    ToolButton17->setAccessibleDescription(ToolButton17->accessibleDescription()
                                           + QStringLiteral("按下箭头键打开菜单。菜单中的“%1”。").arg(N7->text()));
}

void TFrm_Main::pressByShortcut(QAbstractButton* button)
{
    const QWidget* focus = QApplication::focusWidget();
    const bool inRecords = focus != nullptr && (focus == DBGrid2 || DBGrid2->isAncestorOf(focus));
    const qint64 cycle = drawn_cycle_;
    const int column = DBGrid2->currentColumn();
    const qint64 day = inRecords && Q2->isOpen() && !Q2->isEmpty() ? Q2->fieldByName(QStringLiteral("序号")).asInteger()
                                                                   : 0;
    button->click();
    if (!inRecords || !isVisible() || day == 0 || drawn_cycle_ != cycle || !Q2->isOpen())
        return;
    if (Q2->currentIndex() < 0 || Q2->fieldByName(QStringLiteral("序号")).asInteger() != day)
        Q2->locate(QStringLiteral("编号;序号"), {cycle, day});
    if (DBGrid2->currentColumn() != column)
        DBGrid2->setCurrentColumn(column);
    focus = QApplication::focusWidget();
    if (focus == nullptr || (focus->window() == this && focus != DBGrid2 && !DBGrid2->isAncestorOf(focus)))
        DBGrid2->setFocus(Qt::ShortcutFocusReason);
}

} // namespace korimo
