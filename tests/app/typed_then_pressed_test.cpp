// What is being typed belongs to the command pressed next, however it is pressed: a click, a
// shortcut, or a screen reader's "press" action, which neither moves the focus nor lets the grid
// notice that it is being left. And a shortcut runs its command where the hand is: the focus stays
// in the grid, on the cell it was on.
#include "app/main_window.h"
#include "chart/chart.h"
#include "data/query.h"
#include "fixed_today.h"
#include "program_folder.h"
#include "recording_shell.h"
#include "scripted_dialogs.h"
#include "twelve_cycles.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace korimo;
using namespace korimo::testing;
using Kind = ScriptedDialogs::Kind;

namespace {

constexpr int kDays = 1;
constexpr int kTemperature = 2, kMenses = 3;

// What a screen reader does to a button: the accessibility action "press", with the focus left
// wherever it is. Returns once the button has been clicked (the action animates the press first).
void pressAccessibly(QAbstractButton* button)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    bool clicked = false;
    const QMetaObject::Connection seen = QObject::connect(button, &QAbstractButton::clicked,
                                                          [&clicked] { clicked = true; });
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&clicked] { return clicked; }));
    QObject::disconnect(seen);
}

bool focusIn(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

void keyClick(QKeySequence keys)
{
    const QKeyCombination key = keys[0];
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
}

// Qt says "Ambiguous shortcut overload" when two actions claim one key, and then runs neither.
int ambiguous = 0;
void countAmbiguous(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.contains(QStringLiteral("Ambiguous shortcut")))
        ++ambiguous;
}

int stored(ProgramFolder& folder, const QString& where)
{
    Stored s(folder);
    return s.count(QStringLiteral("select * from Heat where ") + where);
}

// Twelve cycles, today being day 15 of the last; its 体温 editor is open (as "今天" leaves it)
// with text typed and not yet written into the row.
struct Morning {
    Morning() : cycles(folder), today(TwelveCycles::today()), w(startProgram(folder))
    {
        keyClick(QKeySequence(Qt::CTRL | Qt::Key_T));
    }
    void type(const QString& reading)
    {
        typeKeys(DBGrid2(*w), reading);
        ASSERT_TRUE(DBGrid2(*w)->isEditing());
    }
    qint64 lastCycle() const { return cycles.ids.back(); }

    ProgramFolder folder;
    TwelveCycles cycles;
    FixedToday today;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    std::unique_ptr<TFrm_Main> w;
};

} // namespace

TEST(TypedThenPressed, TheAccessibilityPressOfSaveOrDrawStoresTheReadingBeingTyped)
{
    struct Case {
        const char* name;
        std::function<QPushButton*(const TFrm_Main&)> button;
        bool draws;
    };
    for (const Case& c : {Case{"保存记录", Button4, false}, Case{"绘制曲线", Button5, true}}) {
        SCOPED_TRACE(c.name);
        Morning m;
        m.type(QStringLiteral("36.55"));
        const int pointsBefore = Series1(*m.w).count();
        pressAccessibly(c.button(*m.w));
        const QString today =
            QStringLiteral("编号=%1 and 序号=%2 and 体温=36.55").arg(m.lastCycle()).arg(TwelveCycles::kToday);
        EXPECT_EQ(stored(m.folder, today), 1);
        EXPECT_FALSE(DBGrid2(*m.w)->isEditing());
        EXPECT_EQ(Q2(*m.w)->state(), Query::State::Browse);
        if (c.draws) {
            EXPECT_EQ(Series1(*m.w).count(), pointsBefore + 1) << "drawn with the new reading";
        }
        EXPECT_TRUE(m.dialogs.shown().empty()) << m.dialogs.texts().join(u'|').toStdString();
    }
}

TEST(TypedThenPressed, TheAccessibilityPressOfSaveCycleTakesTheLengthBeingTyped)
{
    ProgramFolder folder;
    const qint64 id = folder.addCycle(QDate(2026, 1, 1), 28, QStringLiteral("a"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    clickCell(DBGrid1(*w), 0, kDays);
    typeKeys(DBGrid1(*w), QStringLiteral("30"));
    ASSERT_TRUE(DBGrid1(*w)->isEditing());
    pressAccessibly(Button2(*w));
    EXPECT_EQ(stored(folder, QStringLiteral("编号=%1").arg(id)), 30);
    EXPECT_FALSE(dialogs.texts().contains(QStringLiteral("请输入天数！")));
}

// A reading typed into a grid is never dropped by a command that reads the records again: the
// draw command reopens the records query, and a query closed with a change pending stores it.
TEST(TypedThenPressed, ReopeningTheRecordsStoresAChangedRowFirst)
{
    Morning m;
    m.type(QStringLiteral("36.65"));
    ASSERT_TRUE(DBGrid2(*m.w)->closeEditorWritingText());
    ASSERT_TRUE(Q2(*m.w)->isModified());
    Q2(*m.w)->close();
    EXPECT_EQ(stored(m.folder,
                     QStringLiteral("编号=%1 and 序号=%2 and 体温=36.65").arg(m.lastCycle()).arg(TwelveCycles::kToday)),
              1);
}

TEST(TypedThenPressed, AShortcutLeavesTheFocusOnTheCellItCameFrom)
{
    Morning m;
    DbGrid* grid = DBGrid2(*m.w);
    QTest::keyClick(grid->editor(), Qt::Key_Escape);
    ASSERT_TRUE(focusIn(grid));

    // Help opens, and what she types next still goes into the grid.
    keyClick(QKeySequence(Qt::Key_F1));
    EXPECT_EQ(m.shell.opened.size(), 1);
    EXPECT_TRUE(focusIn(grid));
    typeKeys(grid, QStringLiteral("37.35"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    keyClick(QKeySequence(Qt::CTRL | Qt::Key_S));
    const QString day = QStringLiteral("编号=%1 and 序号=%2").arg(m.lastCycle()).arg(TwelveCycles::kToday);
    EXPECT_EQ(stored(m.folder, day + QStringLiteral(" and 体温=37.35")), 1);
    EXPECT_TRUE(focusIn(grid));

    // After drawing, the same day and column are current, the focus still in the grid.
    keyClick(QKeySequence(Qt::Key_F5));
    EXPECT_EQ(Series1(*m.w).count(), TwelveCycles::kToday);
    EXPECT_TRUE(focusIn(grid));
    EXPECT_EQ(Q2(*m.w)->currentIndex(), TwelveCycles::kToday - 1);
    EXPECT_EQ(grid->currentColumn(), kTemperature);

    // So Space on the flag beside it toggles the flag, and draws nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_EQ(grid->currentColumn(), kMenses);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(Q2(*m.w)->fieldByName(QStringLiteral("月经")).asText(), QStringLiteral("√"));
    EXPECT_TRUE(m.dialogs.shown().empty()) << m.dialogs.texts().join(u'|').toStdString();
}

TEST(TypedThenPressed, EveryShortcutWorksWhateverHasTheFocus)
{
    struct Case {
        const char* name;
        QKeySequence keys;
        std::function<bool(Morning&)> ran;
    };
    const Case cases[] = {
        {"新周期", QKeySequence(Qt::CTRL | Qt::Key_N),
         [](Morning& m) { return m.dialogs.texts(Kind::Date).size() == 1; }},
        {"帮助说明", QKeySequence(Qt::Key_F1), [](Morning& m) { return m.shell.opened.size() == 1; }},
        {"今天", QKeySequence(Qt::CTRL | Qt::Key_T), [](Morning& m) { return DBGrid2(*m.w)->isEditing(); }},
    };
    for (const Case& c : cases) {
        for (const char* holder : {"ToolButton17", "ToolButton10", "CheckBox1", "DBGrid1"}) {
            SCOPED_TRACE(std::string(c.name) + " with the focus on " + holder);
            Morning m;
            QTest::keyClick(DBGrid2(*m.w)->editor(), Qt::Key_Escape);
            auto* focus = m.w->findChild<QWidget*>(QString::fromLatin1(holder));
            ASSERT_NE(focus, nullptr);
            focus->setFocus(Qt::TabFocusReason);
            ambiguous = 0;
            const QtMessageHandler previous = qInstallMessageHandler(countAmbiguous);
            keyClick(c.keys);
            qInstallMessageHandler(previous);
            EXPECT_TRUE(c.ran(m));
            EXPECT_EQ(ambiguous, 0);
        }
    }
}
