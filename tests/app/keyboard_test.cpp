// Everything the daily use needs works from the keyboard: the flags, the demonstration switch and
// a shortcut for each command, also while a grid or its editor has the focus.
#include "app/main_window.h"
#include "chart/chart.h"
#include "data/query.h"
#include "fixed_today.h"
#include "modal_driver.h"
#include "privacy/password_window.h"
#include "program_folder.h"
#include "recording_printer.h"
#include "recording_shell.h"
#include "scripted_dialogs.h"
#include "twelve_cycles.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace korimo;
using namespace korimo::testing;
using Kind = ScriptedDialogs::Kind;

namespace {

// Column indexes in DBGrid2 that clickCell targets. The flags in these columns are read back by
// field name through flag().
constexpr int kTemperature = 2, kMenses = 3, kIntercourse = 4;

// Returns the named field of Q2's current record as text. In these tests a set flag reads "√" and
// a cleared one reads "－".
QString flag(TFrm_Main& w, const char* field)
{
    return Q2(w)->fieldByName(QString::fromUtf8(field)).asText();
}

} // namespace

// The cycle is added with the 月经 flag set ({36.4, true}). The click clears it, Space sets it, and
// Space clears it again. Right then moves to the kIntercourse column, where Space sets 同房.
TEST(Keyboard, SpaceOnAFlagCellTogglesItAsAClickDoes)
{
    ProgramFolder folder;
    // The id from addCycle is the 编号 that the stored-row query below matches.
    const qint64 id = folder.addCycle(QDate(2026, 11, 5), 28, QStringLiteral("a"), {{36.4, true}});
    // The demonstration cycle also starts with the flag set, so the last part can see that it
    // stays "√".
    folder.addCycle(folder.demoFile(), QDate(2026, 1, 1), 28, QStringLiteral("demo"), {{36.4, true}});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    DbGrid* grid = DBGrid2(*w);
    clickCell(grid, 0, kMenses);
    ASSERT_EQ(flag(*w, "月经"), QStringLiteral("－")) << "the click toggled it";
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(flag(*w, "月经"), QStringLiteral("√"));
    EXPECT_FALSE(grid->isEditing()) << "no editor blanks the flag";
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(flag(*w, "月经"), QStringLiteral("－"));
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(flag(*w, "同房"), QStringLiteral("√"));
    QTest::keyClick(grid, Qt::Key_Down); // stores the day, as moving on does
    // Exactly one stored row must carry both values for day 序号=1, which proves that both key
    // presses reached the file and not just the grid.
    Stored stored(folder);
    EXPECT_EQ(
        stored.count(QStringLiteral("select * from Heat where 编号=%1 and 序号=1 and 同房='√' and 月经='－'").arg(id)),
        1);

    // An open editor takes the blank as text, as in any other cell.
    grid->showEditor();
    ASSERT_TRUE(grid->isEditing());
    QTest::keyClick(grid->editor(), Qt::Key_Space);
    // The editor stays open after the blank, so Space did not toggle the flag or close the editor.
    EXPECT_TRUE(grid->isEditing());
    QTest::keyClick(grid->editor(), Qt::Key_Escape);

    // On the demonstration data the key changes nothing, as a click does.
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    // Clicking another cell first and then the flag cell means that, had the click toggled on demo
    // data, the flag would read "－" before Space is even pressed.
    clickCell(grid, 0, kIntercourse);
    clickCell(grid, 0, kMenses);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_EQ(flag(*w, "月经"), QStringLiteral("√"));
    // The refusal on demo data raises no dialog.
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(Keyboard, TheDemonstrationSwitchIsInTheTabOrderAfterTheToolbarButtons)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // The tab chain runs from ToolButton10 through the eight toolbar buttons, then CheckBox1, then
    // DBGrid1: ten stops in all.
    std::vector<QWidget*> expected{ToolButton10(*w), ToolButton1(*w),  ToolButton6(*w),  ToolButton8(*w),
                                   ToolButton15(*w), ToolButton13(*w), ToolButton16(*w), ToolButton17(*w),
                                   CheckBox1(*w),    DBGrid1(*w)};
    ToolButton10(*w)->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> visited{QApplication::focusWidget()};
    // Each Tab goes to whatever has the focus at that moment, so the loop follows the chain the
    // window actually sets up. It stops after ten widgets have been collected, the starting one
    // included.
    while (visited.size() < expected.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, expected);
    // And Space switches it, as a click does.
    CheckBox1(*w)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(CheckBox1(*w), Qt::Key_Space);
    EXPECT_TRUE(CheckBox1(*w)->isChecked());
    // A read-only connection shows that the Space press really switched to the demonstration data,
    // not just the box's check mark.
    EXPECT_TRUE(w->connection().isReadOnly()) << "the demonstration data is on";
}

// Each shortcut runs against a fresh folder, window and recorders. A reading is left unfinished in
// an open DBGrid2 editor, and the shortcut must both store that reading and do its own command.
TEST(Keyboard, EachShortcutWorksWhileTheRecordsGridIsBeingTyped)
{
    struct Shortcut {
        const char* name;
        QKeySequence keys;
        std::function<QWidget*(TFrm_Main&)> button; // where the shortcut is told
        // What the shortcut must have done; the reading typed before it is "36.45" on day 15.
        std::function<void(TFrm_Main&, ProgramFolder&, ScriptedDialogs&, RecordingShell&, RecordingPrinter&)> check;
    };
    // Counts Heat rows holding 36.45. A count of 1 means the editor's text was committed before
    // the command ran.
    const auto readingStored = [](ProgramFolder& folder) {
        Stored stored(folder);
        return stored.count(QStringLiteral("select * from Heat where 体温=36.45"));
    };
    // Each entry names the keys, the button whose accessible description must mention them, and
    // the effects to check. "today" and "new cycle" are both told on ToolButton17.
    const Shortcut shortcuts[] = {
        {"help", QKeySequence(Qt::Key_F1), ToolButton10,
         [](TFrm_Main&, ProgramFolder& f, ScriptedDialogs&, RecordingShell& shell, RecordingPrinter&) {
             EXPECT_EQ(shell.opened, QStringList{f.path() + QStringLiteral("help/help.chm")});
         }},
        {"print", QKeySequence(Qt::CTRL | Qt::Key_P), ToolButton1,
         [](TFrm_Main&, ProgramFolder&, ScriptedDialogs&, RecordingShell&, RecordingPrinter& printer) {
             EXPECT_TRUE(printer.calls.contains(QStringLiteral("beginJob DBChart1")));
         }},
        {"exit", QKeySequence(Qt::CTRL | Qt::Key_Q), ToolButton13,
         [&](TFrm_Main& w, ProgramFolder& f, ScriptedDialogs&, RecordingShell&, RecordingPrinter&) {
             EXPECT_FALSE(w.isVisible());
             EXPECT_EQ(readingStored(f), 1) << "what was typed is stored first";
         }},
        {"save record", QKeySequence(Qt::CTRL | Qt::Key_S), Button4,
         [&](TFrm_Main&, ProgramFolder& f, ScriptedDialogs&, RecordingShell&, RecordingPrinter&) {
             EXPECT_EQ(readingStored(f), 1);
         }},
        {"draw", QKeySequence(Qt::Key_F5), Button5,
         [&](TFrm_Main& w, ProgramFolder& f, ScriptedDialogs&, RecordingShell&, RecordingPrinter&) {
             EXPECT_EQ(readingStored(f), 1);
             // The curve has kToday points, so the day just typed is included in the drawing.
             EXPECT_EQ(Series1(w).count(), TwelveCycles::kToday) << "drawn with today's reading";
         }},
        {"today", QKeySequence(Qt::CTRL | Qt::Key_T), ToolButton17,
         [&](TFrm_Main& w, ProgramFolder& f, ScriptedDialogs&, RecordingShell&, RecordingPrinter&) {
             EXPECT_EQ(readingStored(f), 1);
             EXPECT_TRUE(DBGrid2(w)->isEditing());
             // currentIndex is zero-based, so the editor stands on the row for day kToday.
             EXPECT_EQ(Q2(w)->currentIndex(), TwelveCycles::kToday - 1);
         }},
        {"new cycle", QKeySequence(Qt::CTRL | Qt::Key_N), ToolButton17,
         [&](TFrm_Main&, ProgramFolder& f, ScriptedDialogs& d, RecordingShell&, RecordingPrinter&) {
             EXPECT_EQ(readingStored(f), 1);
             // One date dialog was asked for, the one the new-cycle command raises.
             EXPECT_EQ(d.texts(Kind::Date).size(), 1);
         }},
    };
    for (const Shortcut& s : shortcuts) {
        SCOPED_TRACE(s.name);
        ProgramFolder folder;
        TwelveCycles cycles(folder);
        // FixedToday pins the date to TwelveCycles::today(), so the row kToday - 1 is the one the
        // "today" command treats as today.
        FixedToday today(TwelveCycles::today());
        ScriptedDialogs dialogs;
        RecordingShell shell;
        RecordingPrinter printer;
        auto w = startProgram(folder);
        // Today's reading typed into the last cycle, the editor still open.
        clickCell(DBGrid1(*w), TwelveCycles::kCycles - 1, 0);
        clickCell(DBGrid2(*w), TwelveCycles::kToday - 1, kTemperature);
        typeKeys(DBGrid2(*w), QStringLiteral("36.45"));
        ASSERT_TRUE(DBGrid2(*w)->isEditing());

        // Only the first key combination of each sequence is sent. Every entry in the table has
        // just one.
        const QKeyCombination key = s.keys[0];
        // The key goes to the focus widget, which is the grid's open editor, so the shortcut has
        // to work from inside it.
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        s.check(*w, folder, dialogs, shell, printer);
        // The description must contain the keys as QKeySequence renders them for the platform, so
        // a screen reader reads the same shortcut that works.
        EXPECT_TRUE(s.button(*w)->accessibleDescription().contains(s.keys.toString(QKeySequence::NativeText)))
            << s.button(*w)->accessibleDescription().toStdString();
    }
}

// The "今天" button carries a menu with the commands the toolbar has no room for; Space runs
// "今天" itself, and the arrow opens the menu, as on a drop-down list.
TEST(Keyboard, TheTodayButtonsMenuOpensFromTheKeyboardAndItsPassphraseItemIsReached)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // The menu must open both with Down and with Alt+Down.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
        SCOPED_TRACE(modifiers == Qt::NoModifier ? "Down" : "Alt+Down");
        ToolButton17(*w)->setFocus(Qt::TabFocusReason);
        bool opened = false;
        // When a QMenu appears, the handler records whether it is PopupMenu3 and closes it with
        // Escape, so keyClick can return and the next pass starts clean.
        whenShown<QMenu>([&](QMenu* menu) {
            opened = menu == PopupMenu3(*w);
            QTest::keyClick(menu, Qt::Key_Escape);
            return true;
        });
        QTest::keyClick(ToolButton17(*w), Qt::Key_Down, modifiers);
        EXPECT_TRUE(opened);
    }

    // Down opens, four more reach "设置密码" (the separator is passed over), Return runs it.
    ToolButton17(*w)->setFocus(Qt::TabFocusReason);
    // Four Downs step from the first item to 设置密码. Return runs it, which should bring up the
    // password window handled below.
    whenShown<QMenu>([](QMenu* menu) {
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(menu, Qt::Key_Down);
        EXPECT_EQ(menu->activeAction()->text(), QStringLiteral("设置密码"));
        QTest::keyClick(menu, Qt::Key_Return);
        return true;
    });
    bool windowShown = false;
    // Escape closes the password window, ending its modal run so the keyClick below can return.
    whenShown<privacy::TFrmPassword>([&](privacy::TFrmPassword* window) {
        windowShown = true;
        QTest::keyClick(window, Qt::Key_Escape);
        return true;
    });
    // This Down opens the menu, and the menu handler above then takes over.
    QTest::keyClick(ToolButton17(*w), Qt::Key_Down);
    EXPECT_TRUE(windowShown);
    // A screen reader tells how to open the menu and what it holds.
    const QString told = ToolButton17(*w)->accessibleDescription();
    // The description must tell both how to open the menu (by the down arrow) and that it holds
    // 设置密码.
    EXPECT_TRUE(told.contains(QStringLiteral("按下箭头键打开菜单"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("菜单中的“设置密码”"))) << told.toStdString();
}
