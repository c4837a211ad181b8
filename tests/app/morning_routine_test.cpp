// The morning routine, from a fresh start: today's reading typed, stored and drawn, on a working
// file of twelve cycles where today is day 15 of the last. Each path is carried out on the real
// window and tells how many clicks, wheel notches and keys it took.
#include "app/main_window.h"
#include "chart/chart.h"
#include "data/query.h"
#include "fixed_today.h"
#include "morning_routine.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "twelve_cycles.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>

using namespace korimo;
using namespace korimo::testing;

namespace {

constexpr int kNote = 2;
constexpr int kTemperature = 2;
const int kLastCycle = TwelveCycles::kCycles - 1;
const int kTodayRow = TwelveCycles::kToday - 1;

class MorningRoutine : public ::testing::Test {
protected:
    MorningRoutine() : cycles(folder) { }

    // Today's reading is stored on today's day and drawn at the end of the curve.
    void expectStoredAndDrawn()
    {
        Stored stored(folder);
        auto days = stored.days(cycles.ids.back());
        days->moveTo(kTodayRow);
        EXPECT_EQ(days->fieldByName(QStringLiteral("体温")).asFloat(), 36.45);
        EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 体温=36.45")), 1);
        const ChartSeries& line = Series1(*w);
        ASSERT_EQ(line.count(), TwelveCycles::kToday);
        EXPECT_EQ(line.point(line.count() - 1).x, TwelveCycles::kToday);
        EXPECT_EQ(line.point(line.count() - 1).y, 36.45);
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    }
    void report(const char* path)
    {
        std::ostringstream counted;
        counted << hands;
        std::cout << path << ": " << counted.str() << std::endl;
        RecordProperty(path, counted.str());
    }

    ProgramFolder folder;
    TwelveCycles cycles;
    FixedToday today{TwelveCycles::today()};
    ScriptedDialogs dialogs;
    std::unique_ptr<TFrm_Main> w = startProgram(folder);
    Hands hands;
};

} // namespace

// Select the last cycle in the cycles grid, find today's day in the records grid, type the
// reading, draw.
TEST_F(MorningRoutine, ByMouseThroughBothGrids)
{
    hands.wheelUntilInView(DBGrid1(*w), kLastCycle);
    hands.clickCell(DBGrid1(*w), kLastCycle, kNote);
    ASSERT_EQ(Q2(*w)->fieldByName(QStringLiteral("编号")).asInteger(), cycles.ids.back());
    hands.wheelUntilInView(DBGrid2(*w), kTodayRow);
    hands.clickCell(DBGrid2(*w), kTodayRow, kTemperature);
    ASSERT_EQ(Q2(*w)->currentIndex(), kTodayRow);
    hands.type(QStringLiteral("36.45"));
    hands.click(Button5(*w));
    expectStoredAndDrawn();
    report("by mouse through both grids");
}

// The same by keyboard alone: Tab to the cycles grid, down to the last cycle, Tab to "绘制曲线"
// (moving in the grid selects nothing), back to the records grid, up to today, type, draw.
TEST_F(MorningRoutine, ByKeyboardThroughBothGrids)
{
    DbGrid* grid1 = DBGrid1(*w);
    DbGrid* grid2 = DBGrid2(*w);
    ASSERT_TRUE(hands.keyUntil(Qt::Key_Tab, [&] { return Hands::focusIn(grid1); }));
    ASSERT_TRUE(hands.keyUntil(Qt::Key_Down, [&] { return Q1(*w)->currentIndex() == kLastCycle; }));
    ASSERT_TRUE(hands.keyUntil(Qt::Key_Tab, [&] { return Hands::focusIn(Button5(*w)); }));
    hands.key(Qt::Key_Space);
    ASSERT_TRUE(hands.keyUntil(
        Qt::Key_Tab, [&] { return Hands::focusIn(grid2); }, Qt::ShiftModifier));
    ASSERT_TRUE(hands.keyUntil(Qt::Key_Up, [&] { return Q2(*w)->currentIndex() == kTodayRow; }));
    ASSERT_TRUE(hands.keyUntil(Qt::Key_Right, [&] { return grid2->currentColumn() == kTemperature; }));
    hands.type(QStringLiteral("36.45"));
    ASSERT_TRUE(hands.keyUntil(Qt::Key_Tab, [&] { return Hands::focusIn(Button5(*w)); }));
    hands.key(Qt::Key_Space);
    expectStoredAndDrawn();
    report("by keyboard through both grids");
}

// "今天" opens today's 体温; typing the reading and "绘制曲线" store and draw it.
TEST_F(MorningRoutine, ByTheTodayButton)
{
    hands.click(ToolButton17(*w), QPoint(ToolButton17(*w)->width() / 3, ToolButton17(*w)->height() / 2));
    hands.type(QStringLiteral("36.45"));
    hands.click(Button5(*w));
    expectStoredAndDrawn();
    report("by the today button");
}

TEST_F(MorningRoutine, ByKeysAlone)
{
    hands.key(Qt::Key_T, Qt::ControlModifier);
    hands.type(QStringLiteral("36.45"));
    hands.key(Qt::Key_F5);
    expectStoredAndDrawn();
    report("by keys alone");
}

// The report for the doctor without a mouse: Tab to "周期分析", Space; in it Tab to "导出PDF",
// Space. Its two questions take Enter each on a desktop (the proposed cycles, the proposed file
// name); here they are answered by the script and not counted.
TEST_F(MorningRoutine, ThePdfReportFromTheAnalysisByKeysAlone)
{
    const QString pdf = folder.path() + QStringLiteral("/报告.pdf");
    dialogs.choose(pdf);
    int keysInside = -1;
    bool closed = false;
    std::function<void()> whenUp = [&] {
        auto* analysis = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (analysis == nullptr || analysis->objectName() != QLatin1String("FrmCycleAnalysis")) {
            QTimer::singleShot(0, whenUp);
            return;
        }
        // A desktop gives the new window the keyboard; the offscreen platform is told to.
        analysis->activateWindow();
        if (!QTest::qWaitForWindowActive(analysis)) {
            analysis->reject();
            return;
        }
        const int before = hands.keys;
        auto* exportPdf = analysis->findChild<QWidget*>(QStringLiteral("ButtonExportPdf"));
        if (hands.keyUntil(Qt::Key_Tab, [&] { return Hands::focusIn(exportPdf); }))
            hands.key(Qt::Key_Space);
        keysInside = hands.keys - before;
        hands.key(Qt::Key_Escape);
        closed = !analysis->isVisible();
        if (!closed)
            analysis->reject();
    };
    QTimer::singleShot(0, whenUp);
    ASSERT_TRUE(hands.keyUntil(Qt::Key_Tab, [&] { return Hands::focusIn(ToolButton16(*w)); }));
    hands.key(Qt::Key_Space);
    EXPECT_GT(keysInside, 0) << "the analysis window came";
    EXPECT_TRUE(closed) << "Esc closes the analysis window";
    EXPECT_TRUE(QFileInfo(pdf).size() > 0) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    report("the PDF report from the analysis by keys alone");
}
