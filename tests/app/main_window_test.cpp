/*
 * Checks the main window as it starts from a ProgramFolder, covering caption, update host, layout,
 * grid colours, hint menus, help through the shell, and the demonstration switch. Each test builds
 * its own folder with addCycle, starts the window with startProgram, and drives it with QTest
 * clicks and keys. A ScriptedDialogs collects the dialogs the window raises, so most tests end by
 * checking that none were raised or that exactly the expected errors were. Checking the chart
 * series counts shows what the window drew from the cycle on screen.
 */
#include "app/main_window.h"
#include "chart/chart.h"
#include "data/query.h"
#include "program_folder.h"
#include "recording_shell.h"
#include "scripted_dialogs.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace korimo;
using namespace korimo::testing;
using korimo::testing::cellCenter;
using korimo::testing::clickCell;
using korimo::testing::ProgramFolder;
using korimo::testing::ScriptedDialogs;
using korimo::testing::startProgram;
using Kind = ScriptedDialogs::Kind;

namespace {

// A right click: the platform turns the press into a context menu event.
void rightClick(QWidget* target, QPoint at)
{
    // The click goes through the mouse path, and then a QContextMenuEvent is sent at the same
    // local point. Its global position is mapped from that point, so the menu opens where a real
    // right click would put it.
    QTest::mouseClick(target, Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &menu);
}

bool sameColour(QColor a, QColor b)
{
    // Each channel may differ by one, so colours grabbed from the screen still match after
    // rounding. Alpha is not compared.
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1
        && std::abs(a.blue() - b.blue()) <= 1;
}

QString cycleNote(TFrm_Main& w)
{
    // Returns the 说明 note of Q1's current record, which the tests compare with the note passed to
    // addCycle.
    return Q1(w)->fieldByName(QStringLiteral("说明")).asText();
}

} // namespace

TEST(StartUp, CaptionAndUpdateAddressComeFromVersionIni)
{
    struct Case {
        const char* ini; // nullptr: no file
        const char* caption;
        const char* host;
    };
    // No file falls back to V2.0 and the local host. In the third case, sections in either order,
    // CRLF line ends and spaces around both values are all accepted, and the values are trimmed.
    // An empty Ver, or a Host section without a Host key, also falls back to the defaults.
    const Case cases[] = {
        {nullptr, "Korimo--V2.0", "127.0.0.1:8765/korimo"},
        {"[Ver]\nVer=3.1\n", "Korimo--V3.1", "127.0.0.1:8765/korimo"},
        {"[Host]\nHost=  updates.example/k  \r\n[Ver]\r\nVer=   3.1   \r\n", "Korimo--V3.1", "updates.example/k"},
        {"[Ver]\nVer=\n[Host]\nOther=x\n", "Korimo--V2.0", "127.0.0.1:8765/korimo"},
    };
    for (const Case& c : cases) {
        ProgramFolder folder;
        if (c.ini != nullptr)
            folder.writeVersionIni(c.ini);
        ScriptedDialogs dialogs;
        auto w = startProgram(folder);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.caption)) << (c.ini ? c.ini : "no file");
        EXPECT_EQ(w->updateHost(), QString::fromUtf8(c.host));
        EXPECT_TRUE(dialogs.shown().empty());
        // With the working file open, both grids are editable.
        EXPECT_FALSE(DBGrid1(*w)->isReadOnly());
        EXPECT_FALSE(DBGrid2(*w)->isReadOnly());
    }
}

TEST(StartUp, MissingWorkingDatabaseShowsTwoErrorsAndAnEmptyWindow)
{
    ProgramFolder folder;
    folder.writeVersionIni("[Ver]\nVer=3.1\n");
    folder.removeDataFile();
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // The message includes the path of the missing working file.
    const QString expected =
        QStringLiteral("无法打开数据文件。\n原因：Could not find file '%1'.").arg(folder.dataFile());
    // Exactly two errors appear at start, identical and both titled "Korimo".
    ASSERT_EQ(dialogs.texts(Kind::Error), (QStringList{expected, expected}));
    for (const auto& shown : dialogs.shown())
        EXPECT_EQ(shown.title, QStringLiteral("Korimo"));
    // The caption lacks the version even though the ini gives 3.1, and appVersion stays empty.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Korimo"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(Q1(*w)->isOpen());
    EXPECT_EQ(DBGrid1(*w)->model()->rowCount(), 0);
    EXPECT_EQ(DBGrid2(*w)->model()->rowCount(), 0);
    EXPECT_EQ(Series1(*w).count(), 0);
    EXPECT_EQ(Series2(*w).count(), 0);
    EXPECT_TRUE(w->appVersion().isEmpty());

    // Later commands report errors of their own, and the program goes on.
    QTest::mouseClick(Button5(*w), Qt::LeftButton);
    // Button5 adds a third error instead of stopping the program.
    EXPECT_EQ(dialogs.texts(Kind::Error).size(), 3);
}

TEST(StartUp, FirstCycleIsCurrentAndDrawn)
{
    ProgramFolder folder;
    // Four days are given, but the third has a reading of 0. Both series count 3, so that day is
    // not drawn.
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("first"),
                    {{36.3, true}, {36.4, true}, {0}, {36.5, false, true}});
    folder.addCycle(QDate(2010, 2, 1), 30, QStringLiteral("second"), {{36.6}});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    EXPECT_EQ(Q1(*w)->recNo(), 1);
    EXPECT_EQ(cycleNote(*w), QStringLiteral("first"));
    // Both Q2 and DBGrid2 hold one row per day of the cycle's length, 28.
    EXPECT_EQ(Q2(*w)->recordCount(), 28);
    EXPECT_EQ(DBGrid2(*w)->model()->rowCount(), 28);
    EXPECT_EQ(Series1(*w).count(), 3);
    EXPECT_EQ(Series2(*w).count(), 3);
    // For a 28-day cycle the bottom axis ends at 29, one past the last day.
    EXPECT_EQ(DBChart1(*w)->bottomAxis().maximum(), 29);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(MainWindow, LayoutPlacesEveryControl)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    EXPECT_EQ(w->size(), QSize(865, 682));
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "fixed size";
    // Each geometry is relative to the widget's parent; DBGrid1's (10, 24), for example, lies
    // inside GroupBox1. Toolbar buttons sit 87 apart, so ToolButton13, the sixth, is at x = 2 + 5
    // * 87 = 437, and CheckBox1 is 4 past the seventh slot, at 528.
    const struct {
        QWidget* widget;
        QRect geometry;
    } places[] = {
        {Panel1(*w), {4, 2, 856, 679}},
        {ToolBar1(*w), {12, 14, 833, 44}},
        {GroupBox1(*w), {12, 64, 430, 198}},
        {DBGrid1(*w), {10, 24, 413, 139}},
        {Button1(*w), {52, 169, 57, 21}},
        {Button2(*w), {176, 169, 57, 21}},
        {Button3(*w), {308, 169, 57, 21}},
        {GroupBox2(*w), {448, 64, 396, 197}},
        {DBGrid2(*w), {12, 23, 373, 140}},
        {Button4(*w), {73, 168, 55, 21}},
        {Button5(*w), {161, 168, 55, 21}},
        {Button6(*w), {248, 168, 121, 21}},
        {GroupBox3(*w), {11, 266, 834, 399}},
        {DBChart1(*w), {9, 16, 814, 376}},
        {ToolButton10(*w), {2, 4, 79, 35}},
        {ToolButton13(*w), {2 + 5 * 87, 4, 79, 35}},
        {CheckBox1(*w), {2 + 6 * 87 + 4, 4, 125, 35}},
    };
    for (const auto& p : places)
        EXPECT_EQ(p.widget->geometry(), p.geometry) << p.widget->objectName().toStdString();
    EXPECT_EQ(ToolButton1(*w)->text(), QStringLiteral("打印体温曲线"));
    EXPECT_EQ(ToolButton15(*w)->text(), QStringLiteral("数据备份恢复"));
    EXPECT_EQ(Button6(*w)->text(), QStringLiteral("保存曲线为图片文件"));
    EXPECT_EQ(GroupBox3(*w)->title(), QStringLiteral("体温曲线"));
    EXPECT_EQ(CheckBox1(*w)->text(), QStringLiteral("演示数据(点击切换)"));
    // Reachable by Tab, so the keyboard alone can switch the data (the order: keyboard tests).
    EXPECT_TRUE(CheckBox1(*w)->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(w->font().pixelSize(), 12);
    EXPECT_EQ(DBGrid1(*w)->columnWidth(0), 85);
    EXPECT_EQ(DBGrid2(*w)->columnWidth(5), 81);
}

TEST(MainWindow, RowsAlternateTheirColoursAndTheCurrentCellIsSkyBlue)
{
    ProgramFolder folder;
    // Five cycles give five rows, so both alternating colours appear and repeat.
    for (int i = 0; i < 5; ++i)
        folder.addCycle(QDate(2010, 1 + i, 1), 28, QStringLiteral("c%1").arg(i));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    const QImage image = DBGrid1(*w)->viewport()->grab().toImage();
    const QColor light(227, 227, 227); // the classic 3D light: a faint alternation, not grey bands
    const QColor even(227, 223, 224);
    const QColor sky(166, 202, 240);
    for (int row = 0; row < 5; ++row) {
        // Column 2 avoids cell (0, 0), which is current and painted sky blue.
        const QRect cell = DBGrid1(*w)->visualRect(DBGrid1(*w)->model()->index(row, 2));
        // A point of the cell away from its text and grid lines.
        const QColor seen = image.pixelColor(cell.right() - 3, cell.top() + 2);
        // Zero-based even rows (one-based 1, 3, 5) are expected in light, and the others in the
        // even colour.
        EXPECT_TRUE(sameColour(seen, row % 2 == 0 ? light : even))
            << "row " << row + 1 << ": " << seen.name().toStdString();
    }
    const QRect current = DBGrid1(*w)->visualRect(DBGrid1(*w)->model()->index(0, 0));
    EXPECT_TRUE(sameColour(image.pixelColor(current.right() - 3, current.top() + 2), sky));
}

TEST(MainWindow, DownOnTheLastRowDoesNothing)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("a"));
    folder.addCycle(QDate(2010, 2, 1), 28, QStringLiteral("b"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    DBGrid1(*w)->setFocus();
    QTest::keyClick(DBGrid1(*w), Qt::Key_Down);
    // The first Down moves to record 2. The second, on the last row, leaves the record, the Browse
    // state and the row count of 2 unchanged, so no blank record is appended.
    EXPECT_EQ(Q1(*w)->recNo(), 2);
    QTest::keyClick(DBGrid1(*w), Qt::Key_Down);
    EXPECT_EQ(Q1(*w)->recNo(), 2);
    EXPECT_EQ(Q1(*w)->state(), Query::State::Browse);
    EXPECT_EQ(DBGrid1(*w)->model()->rowCount(), 2);

    DBGrid2(*w)->setFocus();
    // Moves to day 28, the last row, before Down is tried in DBGrid2.
    Q2(*w)->last();
    QTest::keyClick(DBGrid2(*w), Qt::Key_Down);
    EXPECT_EQ(Q2(*w)->recNo(), 28);
    EXPECT_EQ(Q2(*w)->state(), Query::State::Browse);
}

TEST(MainWindow, HintMenusSwitchEachGridsHintsAlone)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    EXPECT_EQ(DBGrid1(*w)->toolTip(), TFrm_Main::kGrid1Hint);
    // The hint for DBGrid1 has three lines.
    EXPECT_EQ(DBGrid1(*w)->toolTip().split(QLatin1Char('\n')).size(), 3);

    rightClick(DBGrid1(*w)->viewport(), QPoint(50, 50));
    ASSERT_TRUE(PopupMenu1(*w)->isVisible());
    EXPECT_TRUE(N1(*w)->isEnabled());
    EXPECT_FALSE(N2(*w)->isEnabled());
    // Triggering N1 empties only DBGrid1's tooltip, while DBGrid2 keeps its hint. The menu is then
    // closed by hand.
    N1(*w)->trigger();
    PopupMenu1(*w)->close();
    EXPECT_TRUE(DBGrid1(*w)->toolTip().isEmpty());
    EXPECT_EQ(DBGrid2(*w)->toolTip(), TFrm_Main::kGrid2Hint);

    rightClick(DBGrid1(*w)->viewport(), QPoint(50, 50));
    // Once the hint is off, the enabled states are swapped, and N2 brings back kGrid1Hint.
    EXPECT_FALSE(N1(*w)->isEnabled());
    EXPECT_TRUE(N2(*w)->isEnabled());
    N2(*w)->trigger();
    PopupMenu1(*w)->close();
    EXPECT_EQ(DBGrid1(*w)->toolTip(), TFrm_Main::kGrid1Hint);

    rightClick(DBGrid2(*w)->viewport(), QPoint(50, 50));
    ASSERT_TRUE(PopupMenu2(*w)->isVisible());
    EXPECT_TRUE(N3(*w)->isEnabled());
    EXPECT_FALSE(N4(*w)->isEnabled());
    // DBGrid2's own menu switches only DBGrid2's hint, leaving DBGrid1's as it was.
    N3(*w)->trigger();
    PopupMenu2(*w)->close();
    EXPECT_TRUE(DBGrid2(*w)->toolTip().isEmpty());
    EXPECT_EQ(DBGrid1(*w)->toolTip(), TFrm_Main::kGrid1Hint);
}

TEST(MainWindow, HelpAndGuideOpenThroughTheShellWithoutMessages)
{
    // Neither path exists, yet both go to the shell and no message appears, so the window does not
    // check for the files before opening them.
    ProgramFolder folder; // no help folder at all
    ScriptedDialogs dialogs;
    korimo::testing::RecordingShell shell;
    auto w = startProgram(folder);
    QTest::mouseClick(ToolButton10(*w), Qt::LeftButton);
    QTest::mouseClick(ToolButton6(*w), Qt::LeftButton);
    EXPECT_EQ(shell.opened,
              (QStringList{folder.path() + QStringLiteral("help/help.chm"),
                           folder.path() + QStringLiteral("help/telvar.htm")}));
    EXPECT_TRUE(dialogs.shown().empty());
    // ToolButton13 closes the window.
    QTest::mouseClick(ToolButton13(*w), Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

TEST(DemonstrationSwitch, ShowsTheDemoReadOnlyAndReturnsToTheFirstWorkingCycle)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("work 1"), {{36.4}});
    folder.addCycle(QDate(2010, 2, 1), 28, QStringLiteral("work 2"), {{36.5}});
    folder.addCycle(folder.demoFile(), QDate(2011, 1, 1), 30, QStringLiteral("demo"), {{36.6}, {36.7}});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // The second cycle is selected so that switching back can show that the window returns to the
    // first cycle, not to the one selected before.
    clickCell(DBGrid1(*w), 1, 0); // select the second working cycle
    ASSERT_EQ(cycleNote(*w), QStringLiteral("work 2"));

    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    EXPECT_TRUE(CheckBox1(*w)->isChecked());
    EXPECT_EQ(cycleNote(*w), QStringLiteral("demo"));
    // The demo cycle's 30 days fill DBGrid2, and its two readings make two points.
    EXPECT_EQ(Q2(*w)->recordCount(), 30);
    EXPECT_EQ(Series1(*w).count(), 2);
    EXPECT_TRUE(DBGrid1(*w)->isReadOnly());
    EXPECT_TRUE(DBGrid2(*w)->isReadOnly());
    EXPECT_TRUE(w->connection().isReadOnly());

    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    EXPECT_FALSE(CheckBox1(*w)->isChecked());
    // The first working cycle is current again, not "work 2".
    EXPECT_EQ(cycleNote(*w), QStringLiteral("work 1"));
    EXPECT_EQ(Q2(*w)->recordCount(), 28);
    EXPECT_FALSE(DBGrid1(*w)->isReadOnly());
    EXPECT_FALSE(DBGrid2(*w)->isReadOnly());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(DemonstrationSwitch, EmptyFilesLeaveTheGridsEmpty)
{
    // Only the working file gets a cycle, so the demonstration file is empty.
    ProgramFolder folder; // neither file holds a cycle... at first
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("work"), {{36.4, true}});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    ASSERT_EQ(Series1(*w).count(), 1);

    // An empty demonstration file: both grids empty, the previous curve stays.
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    EXPECT_EQ(DBGrid1(*w)->model()->rowCount(), 0);
    EXPECT_EQ(DBGrid2(*w)->model()->rowCount(), 0);
    // The chart keeps the curve drawn from the working cycle, even though both grids are empty.
    EXPECT_EQ(Series1(*w).count(), 1);
    EXPECT_EQ(Series2(*w).count(), 1);
}

TEST(DemonstrationSwitch, SwitchingOffToAnEmptyWorkingFileEmptiesTheChart)
{
    ProgramFolder folder;
    folder.addCycle(folder.demoFile(), QDate(2011, 1, 1), 30, QStringLiteral("demo"), {{36.6, true}});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    ASSERT_EQ(Series1(*w).count(), 1);
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    EXPECT_EQ(DBGrid1(*w)->model()->rowCount(), 0);
    EXPECT_EQ(DBGrid2(*w)->model()->rowCount(), 0);
    // Switching back to an empty working file does clear the chart, unlike switching to an empty
    // demonstration file.
    EXPECT_EQ(Series1(*w).count(), 0);
    EXPECT_EQ(Series2(*w).count(), 0);
}

TEST(DemonstrationSwitch, AFileThatCannotBeOpenedIsReportedAndCanBeSwitchedBack)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("work"));
    // Removing the demonstration file makes the switch fail to open it.
    QFile::remove(folder.demoFile());
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    EXPECT_EQ(
        dialogs.texts(Kind::Error),
        QStringList{QStringLiteral("无法打开数据文件。\n原因：Could not find file '%1'.").arg(folder.demoFile())});
    // The box stays checked and the connection is closed, leaving both grids empty.
    EXPECT_TRUE(CheckBox1(*w)->isChecked());
    EXPECT_FALSE(w->connection().isConnected());
    EXPECT_EQ(DBGrid1(*w)->model()->rowCount(), 0);
    EXPECT_EQ(DBGrid2(*w)->model()->rowCount(), 0);
    EXPECT_FALSE(DBGrid1(*w)->isReadOnly()) << "keeps its earlier setting";

    // A second click reopens the working file and its cycle.
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    EXPECT_EQ(cycleNote(*w), QStringLiteral("work"));
}
