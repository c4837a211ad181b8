#include "analysis/cycle_chart.h"

#include "chart/curve.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace korimo::analysis {
namespace {

const QString kYes = QStringLiteral("√");

// The lowest and highest reading above 0, both 0 without any: what the draw command asks the
// database for.
std::pair<double, double> readingRange(const CycleRecord& cycle)
{
    double low = 0;
    double high = 0;
    for (const DayRecord& d : cycle.records) {
        if (!d.temperature || !(*d.temperature > 0))
            continue;
        low = low == 0 ? *d.temperature : std::min(low, *d.temperature);
        high = std::max(high, *d.temperature);
    }
    return {low, high};
}

} // namespace

QString coverlineText(const TemperatureShift& shift)
{
    // From the hundredths the rule compared, so that the text never shows a rounding of a double.
    return QLocale().toString(static_cast<double>(shift.coverlineHundredths) / 100.0, 'f', 2);
}

ChartOverlay coverlineOverlay(const TemperatureShift& shift)
{
    ChartOverlay overlay;
    overlay.level = shift.coverline;
    overlay.levelLabel = QStringLiteral("覆盖线 ") + coverlineText(shift);
    overlay.day = shift.firstHigherDay;
    return overlay;
}

ChartOverlay coverlineOverlayOf(const Chart& chart)
{
    const ChartSeries& line = chart.lineSeries();
    CycleDays cycle;
    cycle.readings.reserve(static_cast<std::size_t>(line.count()));
    for (int i = 0; i < line.count(); ++i) {
        const ChartPoint& p = line.point(i);
        cycle.readings.push_back({static_cast<int>(std::lround(p.x)), p.y});
        cycle.days = std::max(cycle.days, cycle.readings.back().day);
    }
    const ShiftAnalysis analysis = findTemperatureShift(cycle);
    return analysis.shift ? coverlineOverlay(*analysis.shift) : ChartOverlay();
}

ChartOverlay findingsOverlay(const ChartFindings& findings)
{
    ChartOverlay overlay;
    if (findings.coverline) {
        overlay.level = *findings.coverline;
        overlay.levelLabel = findings.coverlineLabel;
    }
    if (findings.firstHigherDay)
        overlay.day = *findings.firstHigherDay;
    if (findings.fertileWindow)
        overlay.fertileBand = ChartBand{findings.fertileWindow->firstDay, findings.fertileWindow->lastDay,
                                        findings.fertileWindow->predicted, QStringLiteral("易孕期(估计)")};
    if (findings.ovulationDay)
        overlay.dayLines.push_back({static_cast<double>(*findings.ovulationDay), QStringLiteral("排卵日(估计)")});
    if (findings.expectedNextStartDay)
        overlay.dayLines.push_back(
            {static_cast<double>(*findings.expectedNextStartDay), QStringLiteral("下次月经(估计)")});
    overlay.hollowDays = findings.disturbedDays;
    return overlay;
}

void drawCycle(Chart& chart, const CycleRecord& cycle, const CycleAnalysis& analysis)
{
    const auto [low, high] = readingRange(cycle);
    const double lower = fitCurveAxes(chart, cycle.days.value_or(0), low, high);

    chart.pointSeries().clear();
    chart.lineSeries().clear();
    for (const DayRecord& d : cycle.records) {
        addDayMarkers(chart.pointSeries(), d.day, d.menstruation == kYes, d.intercourse == kYes, lower);
        if (d.temperature && *d.temperature > 0)
            chart.lineSeries().add(d.day, *d.temperature);
    }
    chart.setOverlay(findingsOverlay(chartFindings(analysis)));
}

} // namespace korimo::analysis
