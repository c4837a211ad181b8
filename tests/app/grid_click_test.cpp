// A click lands on the cell under the pointer, in both grids of the main window, however the grid
// was scrolled before and wherever the focus was.
#include "app/main_window.h"
#include "data/query.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "twelve_cycles.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

using namespace korimo;
using namespace korimo::testing;

namespace {

constexpr int kNote = 2;
constexpr int kTemperature = 2;

bool rowInView(DbGrid* grid, int row)
{
    return grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(row, 0)));
}

// One notch of the mouse wheel over the middle of the grid.
void wheel(DbGrid* grid, bool up)
{
    const QPoint at = grid->viewport()->rect().center();
    QWheelEvent event(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &event);
}

// One click on an arrow of the grid's scroll bar.
void scrollBarArrow(DbGrid* grid, bool up)
{
    grid->verticalScrollBar()->triggerAction(up ? QAbstractSlider::SliderSingleStepSub
                                                : QAbstractSlider::SliderSingleStepAdd);
}

struct Scrolling {
    const char* name;
    std::function<void(DbGrid*, bool up)> step;
};
const Scrolling kScrollings[] = {{"mouse wheel", wheel}, {"scroll bar arrow", scrollBarArrow}};

// Scrolls the way given until the row is wholly in view, without touching the current cell.
void scrollIntoView(DbGrid* grid, int row, const Scrolling& scrolling)
{
    for (int step = 0; step < 60 && !rowInView(grid, row); ++step) {
        const bool up = grid->visualRect(grid->model()->index(row, 0)).top() < 0;
        scrolling.step(grid, up);
    }
    ASSERT_TRUE(rowInView(grid, row));
}

// A left click where the cell is on the screen now: nothing scrolls it into view first.
void clickWhereItIs(DbGrid* grid, int row, int column)
{
    const QPoint at = grid->visualRect(grid->model()->index(row, column)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

TEST(GridClick, AfterScrollingTheRecordsGridTheClickedDayTakesTheReading)
{
    for (const Scrolling& scrolling : kScrollings) {
        SCOPED_TRACE(scrolling.name);
        ProgramFolder folder;
        TwelveCycles cycles(folder);
        ScriptedDialogs dialogs;
        auto w = startProgram(folder);
        ASSERT_EQ(Q2(*w)->currentIndex(), TwelveCycles::kDays - 1) << "the draw leaves the last day current";
        press(Button4(*w)); // the grid loses the focus to a button

        scrollIntoView(DBGrid2(*w), 14, scrolling);
        clickWhereItIs(DBGrid2(*w), 14, kTemperature);
        EXPECT_EQ(Q2(*w)->currentIndex(), 14);
        EXPECT_EQ(DBGrid2(*w)->currentColumn(), kTemperature);

        typeText(DBGrid2(*w), QStringLiteral("36.45"));
        press(Button4(*w));
        Stored stored(folder);
        auto days = stored.days(cycles.ids.front());
        days->moveTo(14);
        EXPECT_EQ(days->fieldByName(QStringLiteral("体温")).asFloat(), 36.45);
        days->moveTo(22);
        EXPECT_NE(days->fieldByName(QStringLiteral("体温")).asFloat(), 36.45) << "day 23 keeps its reading";
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    }
}

TEST(GridClick, AfterScrollingTheCyclesGridTheClickedCycleIsDrawn)
{
    for (const Scrolling& scrolling : kScrollings) {
        SCOPED_TRACE(scrolling.name);
        ProgramFolder folder;
        TwelveCycles cycles(folder);
        ScriptedDialogs dialogs;
        auto w = startProgram(folder);
        ASSERT_EQ(Q1(*w)->currentIndex(), 0);
        press(Button5(*w));

        const int last = TwelveCycles::kCycles - 1;
        scrollIntoView(DBGrid1(*w), last, scrolling);
        clickWhereItIs(DBGrid1(*w), last, kNote);
        EXPECT_EQ(Q1(*w)->currentIndex(), last);
        EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("说明")).asText(), TwelveCycles::note(last));
        EXPECT_EQ(Q2(*w)->fieldByName(QStringLiteral("编号")).asInteger(), cycles.ids.back()) << "that cycle is drawn";
    }
}
