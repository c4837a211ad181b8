/*
 * Checks the text describeCurve builds from a cycle's start date and day count and from the chart.
 * The readings come from the line series, with their count and their lowest and highest value.
 * Marked days are grouped under each point's symbol, and the coverline sentence appears only while
 * an overlay is set.
 */
#include "chart/chart.h"
#include "curve/curve_description.h"

#include <gtest/gtest.h>

using korimo::Chart;
using korimo::ChartOverlay;
using korimo::describeCurve;
using korimo::DrawnCycle;

namespace {

// A cycle of 28 days starting on 2024-03-01 with readings on days 1, 2 and 4, menstruation on
// days 1 and 2, intercourse on day 2.
void drawFixture(Chart& chart)
{
    chart.lineSeries().add(1, 36.3);
    chart.lineSeries().add(2, 36.25);
    chart.lineSeries().add(4, 36.7);
    chart.pointSeries().add(1, 36.1, QStringLiteral("▲"));
    chart.pointSeries().add(2, 36.1, QStringLiteral("▲"));
    chart.pointSeries().add(2, 36.0, QStringLiteral("★"));
}

const DrawnCycle kMarch{QDate(2024, 3, 1), 28};

} // namespace

TEST(CurveDescription, SaysTheCycleItsReadingsTheirRangeAndTheMarkedDays)
{
    Chart chart;
    drawFixture(chart);
    // The lowest value named is 36.25 and not the 36.0 or 36.1 of the marks, because only the
    // three line-series points count as readings.
    EXPECT_EQ(describeCurve(kMarch, chart),
              QStringLiteral("基础体温曲线图：起始日期 2024年3月1日，天数 28。体温 3 个，最低 36.25，最高 36.7。"
                             "▲ 月经：第 1、2 天。★ 同房：第 2 天。"));
}

TEST(CurveDescription, NamesTheCoverlineAndTheFirstHigherDayOnlyWhileTheyAreShown)
{
    Chart chart;
    drawFixture(chart);
    ChartOverlay overlay;
    overlay.level = 36.4;
    overlay.levelLabel = QStringLiteral("覆盖线 36.40");
    overlay.day = 4;
    chart.setOverlay(overlay);
    EXPECT_TRUE(describeCurve(kMarch, chart).endsWith(QStringLiteral("覆盖线 36.40，升温日为第 4 天。")))
        << describeCurve(kMarch, chart).toStdString();
    chart.clearOverlay();
    EXPECT_FALSE(describeCurve(kMarch, chart).contains(QStringLiteral("覆盖线")));
}

TEST(CurveDescription, SaysSoWhenACycleHasNoReadingOrNoMarkedDay)
{
    Chart chart;
    EXPECT_EQ(
        describeCurve(kMarch, chart),
        QStringLiteral("基础体温曲线图：起始日期 2024年3月1日，天数 28。没有体温记录。没有标记月经或同房的日子。"));
    // With one mark and no reading, the readings sentence still says there are none, while the
    // marked-days sentence names day 9 under its symbol.
    chart.pointSeries().add(9, 36.0, QStringLiteral("★"));
    EXPECT_EQ(describeCurve(kMarch, chart),
              QStringLiteral("基础体温曲线图：起始日期 2024年3月1日，天数 28。没有体温记录。★ 同房：第 9 天。"));
}
