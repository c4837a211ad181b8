/*
 * Builds the fertile window of a cycle in one of two ways. It goes around the day before its first
 * higher day, or, for a running cycle without a shift, around an ovulation day predicted from the
 * file's statistics. Both ways go through around(), which keeps the first day at 1 or later, turns
 * days into dates from the cycle's 起始日期 and counts the 同房 days inside. The text functions give the
 * reason shown when no window is made.
 */
#include "analysis/fertile_window.h"

#include <algorithm>
#include <cmath>

namespace korimo::analysis {
namespace {

double dateOf(const CycleDays& cycle, int day)
{
    // Day 1 is the start date itself: day 14 of a cycle starting at 45000 is 45013.
    return cycle.startDate + static_cast<double>(day - 1);
}

FertileWindow around(const CycleDays& cycle, int ovulationDay, bool predicted)
{
    FertileWindow w;
    w.ovulationDay = ovulationDay;
    // Only the start is held at day 1; lastDay may lie past the days the cycle holds so far.
    w.firstDay = std::max(1, ovulationDay - kFertileDaysBeforeOvulation);
    w.lastDay = ovulationDay + kFertileDaysAfterOvulation;
    w.ovulationDate = dateOf(cycle, ovulationDay);
    w.firstDate = dateOf(cycle, w.firstDay);
    w.lastDate = dateOf(cycle, w.lastDay);
    w.predicted = predicted;
    w.intercourseDays = intercourseDaysIn(cycle, w.firstDay, w.lastDay);
    return w;
}

} // namespace

FertileWindow confirmedFertileWindow(const CycleDays& cycle, const TemperatureShift& shift)
{
    return around(cycle, shift.firstHigherDay - 1, false);
}

FertileWindowFinding predictedFertileWindow(const CycleDays& cycle, const CycleStatistics& statistics)
{
    if (statistics.endedCyclesWithShift < kEndedCyclesForPrediction || !statistics.expectedNextStart
        || !statistics.expectedDaysAfterShift)
        return {std::nullopt, tooFewCyclesForAWindow()};
    // For example, an expected next start of 45028 and a high phase of 14 days put the rise at
    // 45014.
    const double rise = *statistics.expectedNextStart - *statistics.expectedDaysAfterShift;
    // Whole days from the cycle's first day: a time of day typed with a date is no part of it.
    const int riseDay = static_cast<int>(std::floor(rise) - std::floor(cycle.startDate)) + 1;
    const int ovulationDay = riseDay - 1;
    // Ovulation on day 0 still reaches day 1 and is kept; only at −1 or below does the window lie
    // wholly before the cycle.
    if (ovulationDay + kFertileDaysAfterOvulation < 1)
        return {std::nullopt, windowBeforeTheCycle()};
    return {around(cycle, ovulationDay, true), {}};
}

int intercourseDaysIn(const CycleDays& cycle, int first, int last)
{
    int days = 0;
    for (const DayReading& d : cycle.readings)
        days += d.intercourse && d.day >= first && d.day <= last ? 1 : 0;
    return days;
}

QString noShiftNoWindow()
{
    return QStringLiteral("未检出升温，无法确定易孕期");
}

QString tooFewCyclesForAWindow()
{
    return QStringLiteral("需要至少三个已结束且检出升温的周期才能估计易孕期");
}

QString onlyTheLatestIsPredicted()
{
    return QStringLiteral("只估计最近一个周期的易孕期");
}

QString windowBeforeTheCycle()
{
    return QStringLiteral("估计的易孕期在本周期开始之前，无法估计");
}

} // namespace korimo::analysis
