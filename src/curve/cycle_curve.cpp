/*
 * Draws a cycle's day records onto the chart. readingRange finds the span of the real readings,
 * fitCurveAxes sizes the axes from that span and the cycle's length, and then both series are
 * rebuilt from scratch from the records.
 */
#include "curve/cycle_curve.h"

#include "chart/chart.h"
#include "chart/curve.h"
#include "data/cycle_store.h"

#include <algorithm>
#include <utility>

namespace korimo {
namespace {

const QString kYes = QStringLiteral("√");

bool isReading(const DayRecord& d)
{
    return d.temperature && *d.temperature > 0;
}

// The lowest and highest reading above 0, both 0 without any.
std::pair<double, double> readingRange(const CycleRecord& cycle)
{
    double low = 0;
    double high = 0;
    for (const DayRecord& d : cycle.records) {
        if (!isReading(d))
            continue;
        // A low of 0 means no reading has been seen yet; readings of 0 or less never get here, so
        // 36.4 followed by 36.2 gives a low of 36.2.
        low = low == 0 ? *d.temperature : std::min(low, *d.temperature);
        high = std::max(high, *d.temperature);
    }
    return {low, high};
}

} // namespace

void drawCycleCurve(Chart& chart, const CycleRecord& cycle)
{
    const auto [low, high] = readingRange(cycle);
    const double lower = fitCurveAxes(chart, cycle.days.value_or(0), low, high);

    ChartSeries& markers = chart.pointSeries();
    ChartSeries& line = chart.lineSeries();
    // Cleared first, so an earlier cycle's points do not stay on the chart.
    markers.clear();
    line.clear();
    for (const DayRecord& d : cycle.records) {
        addDayMarkers(markers, d.day, d.menstruation == kYes, d.intercourse == kYes, lower);
        if (isReading(d))
            line.add(d.day, *d.temperature);
    }
}

} // namespace korimo
