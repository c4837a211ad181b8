/*
 * Works out the figures a cycle shows: whether it is biphasic, how long its high phase is, the
 * mean difference between its high and low readings, and how long the high readings have lasted.
 * It also adds a note wherever one of these figures passes its threshold. Temperatures are
 * compared in whole hundredths throughout, so rounding of doubles never moves a result.
 * cycleFigures builds the counted readings once and hands them to difference and highReadingDays.
 */
#include "analysis/cycle_figures.h"

#include <algorithm>
#include <vector>

namespace korimo::analysis {
namespace {

// numerator / denominator to the nearest whole number, halves away from zero; denominator > 0.
std::int64_t roundedHalfAwayFromZero(std::int64_t numerator, std::int64_t denominator)
{
    // Adding the denominator to twice the magnitude, then dividing by twice the denominator,
    // rounds halves away from zero: 7/2 gives 16/4 = 4, −7/2 gives −4, and 5/3 gives 13/6 = 2.
    const std::int64_t twice = 2 * (numerator < 0 ? -numerator : numerator) + denominator;
    const std::int64_t magnitude = twice / (2 * denominator);
    return numerator < 0 ? -magnitude : magnitude;
}

// Compared in whole hundredths, so that the mean of 36.35 and 36.55 is never 36.4499.
std::optional<std::int64_t> difference(const std::vector<const DayReading*>& counted, const TemperatureShift& shift)
{
    const auto first = std::find_if(counted.begin(), counted.end(),
                                    [&](const DayReading* d) { return d->day == shift.firstHigherDay; });
    // The low level is the mean of the six counted readings just before the first higher day; with
    // fewer than six, or no counted reading on that day, there is no figure. The high level is the
    // mean of every counted reading from that day to the end.
    constexpr std::ptrdiff_t kLow = 6;
    if (first == counted.end() || first - counted.begin() < kLow)
        return std::nullopt;
    std::int64_t low = 0;
    for (auto it = first - kLow; it != first; ++it)
        low += hundredths((*it)->temperature);
    std::int64_t high = 0;
    for (auto it = first; it != counted.end(); ++it)
        high += hundredths((*it)->temperature);
    // Example: six lows summing 21840 and three highs summing 11010 give (6·11010 − 3·21840) / 18
    // = 540 / 18 = 30, that is 0.30.
    const std::int64_t n = counted.end() - first;
    // high / n − low / 6, over one denominator.
    return roundedHalfAwayFromZero(high * kLow - low * n, kLow * n);
}

std::optional<int> highReadingDays(const std::vector<const DayReading*>& counted, const TemperatureShift& shift,
                                   TemperatureUnit unit)
{
    if (counted.empty())
        return std::nullopt;
    const DayReading& last = *counted.back();
    // The count stands only when the last counted reading falls on or after the first higher day
    // and is still above the coverline in the cycle's unit. With a first higher day of 15 and that
    // reading on day 32, the result is 18.
    if (last.day < shift.firstHigherDay || methodHundredths(last.temperature, unit) <= shift.coverlineHundredths)
        return std::nullopt;
    return last.day - shift.firstHigherDay + 1;
}

} // namespace

CycleFigures cycleFigures(const CycleDays& cycle, const ShiftAnalysis& analysis, bool running, bool latest)
{
    CycleFigures f;
    if (!analysis.shift) {
        // Without a shift, a cycle is called monophasic only once it has ended and holds enough
        // readings; otherwise phases keeps its default.
        if (!running && analysis.readings >= kReadingsForMonophasic)
            f.phases = Phases::Monophasic;
        return f;
    }
    const TemperatureShift& shift = *analysis.shift;
    const std::vector<const DayReading*> counted = countedReadings(cycle);
    f.phases = Phases::Biphasic;
    // A running cycle has no high-phase length yet, because its last day is still to come.
    if (!running)
        f.highPhaseDays = lastDayOf(cycle) - shift.firstHigherDay + 1;
    f.differenceHundredths = difference(counted, shift);
    f.highReadingDays = highReadingDays(counted, shift, analysis.unit);

    if (f.highPhaseDays && *f.highPhaseDays < kShortHighPhaseDays)
        f.notes << shortHighPhaseNote();
    // Only the latest cycle can carry the pregnancy note.
    if (latest && f.highReadingDays && *f.highReadingDays >= kPregnancyHighDays)
        f.notes << pregnancyNote();
    // The threshold for a small difference depends on the unit of the cycle's readings.
    const std::int64_t small = analysis.unit == TemperatureUnit::Fahrenheit ? kSmallDifferenceFahrenheitHundredths
                                                                            : kSmallDifferenceCelsiusHundredths;
    if (f.differenceHundredths && *f.differenceHundredths < small)
        f.notes << smallDifferenceNote(analysis.unit);
    return f;
}

QString phasesText(Phases phases)
{
    switch (phases) {
    case Phases::Biphasic: return QStringLiteral("双相");
    case Phases::Monophasic: return QStringLiteral("未见双相");
    case Phases::Unknown: break;
    }
    // Unknown, and any value the switch does not name, shows a dash.
    return QStringLiteral("—");
}

QString shortHighPhaseNote()
{
    return QStringLiteral("高温期偏短");
}

QString pregnancyNote()
{
    return QStringLiteral("高温持续18天以上，可能怀孕，请验孕");
}

QString smallDifferenceNote(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? QStringLiteral("高低温差小于0.54 °F")
                                               : QStringLiteral("高低温差小于0.3 °C");
}

} // namespace korimo::analysis
