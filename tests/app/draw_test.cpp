/*
 * Drives the main window's draw command through start-up, cycle selection, button clicks and mouse
 * drags, then checks the chart it leaves behind. The checks cover the left axis fitted to a
 * cycle's readings, the bottom and top axis spans, the line and marker series, and how zooming
 * interacts with redrawing. Each test builds a folder of cycles with ProgramFolder and starts the
 * program on it. It then reads the chart back through the window_driver accessors. A
 * ScriptedDialogs object lives across each start, so any box the program shows is recorded where
 * dialogs.shown() can read it.
 */
#include "app/main_window.h"
#include "chart/chart.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace korimo;
using namespace korimo::testing;
using korimo::testing::cellCenter;
using korimo::testing::clickCell;
using korimo::testing::ProgramFolder;
using korimo::testing::ScriptedDialogs;
using korimo::testing::startProgram;
using korimo::testing::TestDay;

namespace {

// Clicking a cell of the cycles grid is enough to make that cycle current and draw it; the tests
// read the chart right after this with no other command.
void selectCycle(TFrm_Main& w, int row)
{
    clickCell(DBGrid1(w), row, 1);
}

// Each value becomes a day holding only a temperature, with its flags and remark left at TestDay's
// defaults; a value of 0 is a day without a reading, as the line test shows.
std::vector<TestDay> temperatures(std::initializer_list<double> values)
{
    std::vector<TestDay> days;
    for (double v : values)
        days.push_back({v});
    return days;
}

// EXPECT_DOUBLE_EQ allows only a few units in the last place, so the drawn bounds must come out as
// the exact decimals written by the caller.
void expectRange(const Chart& chart, double low, double high)
{
    EXPECT_DOUBLE_EQ(chart.leftAxis().minimum(), low);
    EXPECT_DOUBLE_EQ(chart.leftAxis().maximum(), high);
}

} // namespace

// The bounds themselves are tested on drawCurve; here, that start-up draws the first cycle with
// them.
TEST(DrawCommand, StartUpFitsTheLeftAxisToTheFirstCycle)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QString(), temperatures({36.5, 36.9, 36.7}));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // A lowest reading of 36.5 and a highest of 36.9 give 36.2 and 37.2, each bound 0.3 beyond the
    // extreme reading.
    expectRange(*DBChart1(*w), 36.2, 37.2);
}

TEST(DrawCommand, ARangeWhollyAboveOrBelowThePreviousOneIsTaken)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("celsius"));
    folder.addCycle(QDate(2010, 2, 1), 3, QStringLiteral("fahrenheit"), temperatures({97.5, 97.5, 97.5}));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // The first cycle has no readings and gets the 36.2 to 37.5 band, and the second, all 97.5,
    // gets 97.2 to 97.8. Going back restores the band, so no range is carried over between cycles.
    expectRange(*DBChart1(*w), 36.2, 37.5);
    selectCycle(*w, 1);
    expectRange(*DBChart1(*w), 97.2, 97.8);
    selectCycle(*w, 0);
    expectRange(*DBChart1(*w), 36.2, 37.5);
}

TEST(DrawCommand, MarkersStandOnTheirRowsInDayOrder)
{
    ProgramFolder folder;
    std::vector<TestDay> days(6);
    days[0] = {0, true, false};
    days[1] = {0, true, true};
    days[2] = {36.5, false, true};
    days[4] = {-1, true, false}; // a negative reading: no point, but its flag counts
    folder.addCycle(QDate(2010, 1, 1), 6, QString(), days);
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // Lowest 36.5: bounds 36.2 .. 36.8; markers at 36.4 and 36.3.
    const ChartSeries& markers = Series2(*w);
    // Five markers come from four flagged days: a first flag gives ▲ at 36.4 and a second gives ★
    // at 36.3. Day 2 has both, with ▲ listed first, and days 4 and 6 have none.
    ASSERT_EQ(markers.count(), 5);
    const struct {
        double x;
        double y;
        const char* label;
    } expected[] = {{1, 36.4, "▲"}, {2, 36.4, "▲"}, {2, 36.3, "★"}, {3, 36.3, "★"}, {5, 36.4, "▲"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(markers.point(i).x, expected[i].x) << i;
        EXPECT_NEAR(markers.point(i).y, expected[i].y, 1e-9) << i;
        EXPECT_EQ(markers.point(i).label, QString::fromUtf8(expected[i].label)) << i;
    }
    // Only day 3 gets a line point; the readings of 0 on days 1 and 2 and of -1 on day 5 are not
    // drawn.
    ASSERT_EQ(Series1(*w).count(), 1);
    EXPECT_EQ(Series1(*w).point(0).x, 3);
    EXPECT_EQ(Series1(*w).point(0).y, 36.5);
}

TEST(DrawCommand, NoTemperatureGivesTheUsualBandAndMarkersAt364And363)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QString(), {{0, true, true}});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // With no reading the band is 36.2 to 37.5, yet the two markers still sit at 36.4 and 36.3,
    // the same heights as with a lowest reading of 36.5.
    expectRange(*DBChart1(*w), 36.2, 37.5);
    ASSERT_EQ(Series2(*w).count(), 2);
    EXPECT_NEAR(Series2(*w).point(0).y, 36.4, 1e-12);
    EXPECT_NEAR(Series2(*w).point(1).y, 36.3, 1e-12);
    EXPECT_EQ(Series1(*w).count(), 0);
}

TEST(DrawCommand, LineFollowsTheReadingsAndTheRecordsGridEndsOnTheLastDay)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QString(), temperatures({36.3, 0, 36.4, 36.45, 0, 36.7}));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    const ChartSeries& line = Series1(*w);
    // The zero readings on days 2 and 5 are skipped, so six days give four points whose x is the
    // day number.
    ASSERT_EQ(line.count(), 4);
    const double xs[] = {1, 3, 4, 6};
    const double ys[] = {36.3, 36.4, 36.45, 36.7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(line.point(i).x, xs[i]);
        EXPECT_EQ(line.point(i).y, ys[i]);
    }
    EXPECT_EQ(Q2(*w)->recNo(), 28) << "the records grid ends on the last day";
    // The curve is read through the store: the window's only queries are its two grids'.
    const QList<Query*> queries = w->findChildren<Query*>();
    ASSERT_EQ(queries.size(), 2);
    EXPECT_TRUE(queries.contains(Q1(*w)) && queries.contains(Q2(*w)));
    // A 28-day cycle reaches 29 on both the bottom and top axes, one more than its length.
    EXPECT_EQ(DBChart1(*w)->bottomAxis().maximum(), 29);
    EXPECT_EQ(DBChart1(*w)->topAxis().maximum(), 29);
}

TEST(DrawCommand, EditsShowOnlyAfterTheNextDraw)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 5, QString(), temperatures({36.3}));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    ASSERT_EQ(Series1(*w).count(), 1);
    Q2(*w)->first();
    Q2(*w)->next();
    // Day 2 is given 36.6 and posted straight to the records query, but the chart keeps one point
    // until Button5 draws again.
    Q2(*w)->fieldByName(QStringLiteral("体温")).setAsFloat(36.6);
    Q2(*w)->post();
    EXPECT_EQ(Series1(*w).count(), 1);
    QTest::mouseClick(Button5(*w), Qt::LeftButton);
    EXPECT_EQ(Series1(*w).count(), 2);
}

TEST(DrawCommand, EmptyCycleListDoesNothing)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // With no cycles, the click shows no box and leaves the records query closed. The chart keeps
    // its starting ranges of 36.0 to 37.2 and 28 days.
    QTest::mouseClick(Button5(*w), Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(Q2(*w)->isOpen());
    expectRange(*DBChart1(*w), 36.0, 37.2);
    EXPECT_EQ(DBChart1(*w)->bottomAxis().maximum(), 28);
}

TEST(DrawCommand, ALengthBelowOneShowsDaysZeroToOne)
{
    for (int days : {0, -5}) {
        ProgramFolder folder;
        const qint64 id = folder.addCycle(QDate(2010, 1, 1), 1);
        Connection conn;
        conn.setConnectionString(BuildConnectionString(folder.dataFile()));
        // Writes 0 or -5 into the stored cycle's 天数 through a separate connection and closes it
        // before the program starts on the changed file.
        conn.execute(QStringLiteral("update Comment set 天数=%1 where 编号=%2").arg(days).arg(id));
        conn.disconnect();
        ScriptedDialogs dialogs;
        auto w = startProgram(folder);
        EXPECT_EQ(DBChart1(*w)->bottomAxis().minimum(), 0);
        EXPECT_EQ(DBChart1(*w)->bottomAxis().maximum(), 1);
    }
}

TEST(DrawCommand, AZoomedMinimumSurvivesTheNextDraw)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QString(), temperatures({36.3, 36.4}));
    folder.addCycle(QDate(2010, 2, 1), 30);
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    const QRect plot = DBChart1(*w)->plotRect();
    // The zoom rectangle's left edge lies a quarter of the plot across, so the bottom minimum
    // becomes greater than 0.
    DBChart1(*w)->zoomToRect(
        QRect(plot.left() + plot.width() / 4, plot.top() + 10, plot.width() / 2, plot.height() / 2));
    const double zoomedMin = DBChart1(*w)->bottomAxis().minimum();
    ASSERT_GT(zoomedMin, 0);
    selectCycle(*w, 1);
    // Drawing the 30-day second cycle keeps that zoomed minimum, while the maximum moves to 31 and
    // the left axis to the band for a cycle without readings.
    EXPECT_EQ(DBChart1(*w)->bottomAxis().minimum(), zoomedMin);
    EXPECT_EQ(DBChart1(*w)->bottomAxis().maximum(), 31);
    expectRange(*DBChart1(*w), 36.2, 37.5);
}

TEST(DrawCommand, UndoingAZoomShowsTheCycleDrawnLast)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 10, QStringLiteral("celsius"), temperatures({36.4, 36.9}));
    folder.addCycle(QDate(2010, 2, 1), 3, QStringLiteral("fahrenheit"), temperatures({97.5, 97.5, 97.5}));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    Chart& chart = *DBChart1(*w);
    // Readings of 36.4 and 36.9 give 36.1 to 37.2.
    expectRange(chart, 36.1, 37.2);
    const QRect plot = chart.plotRect();
    const auto inPlot = [&](double fx, double fy) {
        return QPoint(plot.x() + static_cast<int>(fx * plot.width()), plot.y() + static_cast<int>(fy * plot.height()));
    };
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(&chart, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&chart, to);
        QTest::mouseRelease(&chart, Qt::LeftButton, Qt::NoModifier, to);
    };

    drag(inPlot(0.3, 0.2), inPlot(0.8, 0.7)); // zoom into the first cycle
    ASSERT_TRUE(chart.isZoomed());
    selectCycle(*w, 1);
    // Dragging from lower right to upper left undoes the zoom. The zoom was made on the first
    // cycle, but the ranges restored are those of the 3-day cycle drawn since: 97.2 to 97.8 and
    // days 0 to 4.
    drag(inPlot(0.7, 0.7), inPlot(0.3, 0.3)); // undo the zoom

    EXPECT_FALSE(chart.isZoomed());
    expectRange(chart, 97.2, 97.8);
    EXPECT_EQ(chart.bottomAxis().minimum(), 0);
    EXPECT_EQ(chart.bottomAxis().maximum(), 4);
    EXPECT_EQ(chart.topAxis().minimum(), 0);
    EXPECT_EQ(chart.topAxis().maximum(), 4);
    ASSERT_EQ(Series1(*w).count(), 3);
    for (int i = 0; i < 3; ++i) {
        const ChartPoint& p = Series1(*w).point(i);
        // Each of the three 97.5 points maps inside the plot rectangle, so the restored ranges do
        // frame them.
        EXPECT_TRUE(QRectF(plot).contains(chart.mapToPixel(p.x, p.y))) << "day " << p.x;
    }
    // The red line shows between its points.
    const QImage image = chart.renderImage();
    const QPointF between = chart.mapToPixel(1.5, 97.5);
    // Halfway between days 1 and 2 at 97.5, the rendered pixel must be pure red, where the line
    // joins the two points.
    EXPECT_EQ(image.pixelColor(qRound(between.x()), qRound(between.y())).name(), QStringLiteral("#ff0000"));
}
