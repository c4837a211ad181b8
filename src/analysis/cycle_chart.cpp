/*
 * Turns a cycle's analysis into the overlay its chart draws over the curve, and formats the
 * coverline as text.
 */
#include "analysis/cycle_chart.h"

#include "curve/cycle_curve.h"

#include <QLocale>

namespace korimo::analysis {

QString coverlineText(const TemperatureShift& shift)
{
    // From the hundredths the rule compared, so that the text never shows a rounding of a double.
    return QLocale().toString(static_cast<double>(shift.coverlineHundredths) / 100.0, 'f', 2);
}

ChartOverlay findingsOverlay(const ChartFindings& findings)
{
    ChartOverlay overlay;
    // A finding that is absent leaves that part of the overlay as it starts out, so a cycle
    // without a shift gets no level and no first-higher-day line.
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
    // The curve is drawn first and the overlay set after it, so the findings show on top of the
    // curve.
    drawCycleCurve(chart, cycle);
    chart.setOverlay(findingsOverlay(chartFindings(analysis)));
}

} // namespace korimo::analysis
