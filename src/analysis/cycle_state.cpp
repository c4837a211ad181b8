/*
 * Turns one cycle's analysis into what its chart and the main window show. chartFindings copies
 * the coverline, the first higher day, the fertile window and the disturbed days out of the
 * CycleAnalysis. It also turns the expected next start from a date into a day of this cycle, and
 * adds the state line that cycleStateLine builds from the same fields. monthDayText and the local
 * shiftText write the dates and the shift inside that line.
 */
#include "analysis/cycle_state.h"

#include "analysis/cycle_chart.h"

#include "data/values.h"

#include <QStringList>

#include <cmath>

namespace korimo::analysis {
namespace {

QString shiftText(const TemperatureShift& shift)
{
    return QStringLiteral("第%1天升温（覆盖线%2）").arg(shift.firstHigherDay).arg(coverlineText(shift));
}

} // namespace

QString monthDayText(double date)
{
    const QDate d = toDate(date);
    return QStringLiteral("%1月%2日").arg(d.month()).arg(d.day());
}

QString cycleStateLine(const CycleAnalysis& cycle)
{
    QStringList parts;
    // A running cycle counts up to today; an ended one gives its last day as its length.
    if (cycle.running)
        parts << QStringLiteral("第%1天").arg(cycle.today);
    else
        parts << QStringLiteral("已结束，共%1天").arg(cycle.lastDay);
    if (cycle.shift) {
        parts << shiftText(*cycle.shift);
        // The same count reads as the high phase so far while the cycle runs, and as its whole
        // length once it has ended.
        parts << (cycle.running ? QStringLiteral("高温第%1天") : QStringLiteral("高温期%1天"))
                     .arg(cycle.shift->daysAfterShift);
    } else {
        parts << (cycle.running ? QStringLiteral("尚未检出升温") : QStringLiteral("未检出升温"));
    }
    // A window confirmed by a shift is left out, since the shift is already named.
    if (cycle.fertileWindow && cycle.fertileWindow->predicted)
        parts << QStringLiteral("易孕期(估计)%1至%2")
                     .arg(monthDayText(cycle.fertileWindow->firstDate), monthDayText(cycle.fertileWindow->lastDate));
    if (cycle.expectedNextStart)
        parts << QStringLiteral("估计下次月经") + monthDayText(*cycle.expectedNextStart);
    if (cycle.figures.notes.contains(pregnancyNote()))
        parts << pregnancyNote();
    // A full-width bracket brings its own space.
    return parts.join(QStringLiteral(" · ")).replace(QStringLiteral("） · "), QStringLiteral("）· "));
}

ChartFindings chartFindings(const CycleAnalysis& cycle)
{
    ChartFindings f;
    // Without a shift the coverline fields stay empty and coverlineHundredths stays 0.
    if (cycle.shift) {
        f.coverline = cycle.shift->coverline;
        f.coverlineHundredths = cycle.shift->coverlineHundredths;
        f.coverlineLabel = QStringLiteral("覆盖线 ") + coverlineText(*cycle.shift);
        f.firstHigherDay = cycle.shift->firstHigherDay;
    }
    if (cycle.fertileWindow) {
        f.fertileWindow = cycle.fertileWindow;
        f.ovulationDay = cycle.fertileWindow->ovulationDay;
    }
    f.noFertileWindow = cycle.noFertileWindow;
    // Both dates are floored so a time of day cannot move the count: start 45000.6 and expected
    // 45028.2 give 45028 − 45000 + 1 = 29.
    if (cycle.expectedNextStart)
        f.expectedNextStartDay = static_cast<int>(std::floor(*cycle.expectedNextStart) - std::floor(cycle.startDate))
            + 1;
    f.disturbedDays = cycle.disturbedDays;
    f.stateLine = cycleStateLine(cycle);
    return f;
}

} // namespace korimo::analysis
