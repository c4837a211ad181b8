#include "analysis/temperature_shift.h"

#include <algorithm>
#include <span>

namespace korimo::analysis {
namespace {

// The six readings before a candidate that it must rise above.
constexpr std::size_t kLowReadings = 6;

// A day that counts, its reading in hundredths.
struct Valid {
    std::int64_t t = 0;
    const DayReading* day = nullptr;
};

// The counted days, each reading as typed in hundredths for now.
std::vector<Valid> validReadings(const CycleDays& cycle)
{
    std::vector<Valid> valid;
    for (const DayReading* d : countedReadings(cycle))
        valid.push_back({hundredths(d->temperature), d});
    return valid;
}

std::vector<int> disturbedDaysOf(const CycleDays& cycle)
{
    const int last = lastDayOf(cycle);
    std::vector<int> days;
    for (const DayReading& d : cycle.readings)
        if (d.disturbed && d.day >= 1 && d.day <= last && isReading(d.temperature))
            days.push_back(d.day);
    std::sort(days.begin(), days.end());
    return days;
}

TemperatureUnit unitOf(const std::vector<Valid>& valid)
{
    std::vector<double> t;
    t.reserve(valid.size());
    for (const Valid& v : valid)
        t.push_back(v.day->temperature);
    return unitOfReadings(t).value_or(TemperatureUnit::Celsius);
}

// The method is taught with readings to 0.05 °C (0.1 °F): the rule compares those, never the
// hundredths a thermometer or a typist added.
void roundToTheMethodsStep(std::vector<Valid>& valid, TemperatureUnit unit)
{
    for (Valid& v : valid)
        v.t = methodHundredths(v.day->temperature, unit);
}

struct Confirmed {
    std::size_t at = 0; // index into the readings after the candidate
    Confirmation how = Confirmation::ThirdReading;
    std::optional<std::size_t> skipped;
};

// Whether the readings after a candidate confirm it. The candidate itself is the first reading
// above the coverline, so the third is after[1], or after[2] when one reading is left out.
std::optional<Confirmed> confirm(std::span<const Valid> after, std::int64_t coverline, std::int64_t rise)
{
    const auto above = [&](std::size_t k) { return k < after.size() && after[k].t > coverline; };
    const auto risen = [&](std::size_t k) { return above(k) && after[k].t - coverline >= rise; };

    // Nothing fell back: the third confirms, or a fourth above makes up for a small rise.
    if (above(0) && above(1)) {
        if (risen(1))
            return Confirmed{1, Confirmation::ThirdReading, {}};
        if (above(2))
            return Confirmed{2, Confirmation::FourthReading, {}};
        return std::nullopt;
    }
    if (after.size() < 3)
        return std::nullopt;
    // Exactly one of the two fell back: it is left out and the next reading is the third, which
    // must rise by the full amount on its own; a small rise here is not helped by a fourth.
    const bool firstFell = !above(0);
    const bool secondFell = !above(1);
    if (firstFell != secondFell && risen(2))
        return Confirmed{2, Confirmation::SkippedReading, firstFell ? 0u : 1u};
    return std::nullopt;
}

// 起始日期 + 序号 - 1, as saving the cycle dates its days: a day's own 日期 may be empty, or
// belong to another month in a file edited by hand.
double dateOf(const CycleDays& cycle, int day)
{
    return cycle.startDate + static_cast<double>(day - 1);
}

} // namespace

int lastDayOf(const CycleDays& cycle)
{
    if (cycle.days > 0)
        return cycle.days;
    int last = 0;
    for (const DayReading& d : cycle.readings)
        last = std::max(last, d.day);
    return last;
}

std::vector<const DayReading*> countedReadings(const CycleDays& cycle)
{
    const int last = lastDayOf(cycle);
    std::vector<const DayReading*> counted;
    counted.reserve(cycle.readings.size());
    for (const DayReading& d : cycle.readings)
        if (d.day >= 1 && d.day <= last && !d.disturbed && isReading(d.temperature))
            counted.push_back(&d);
    const auto bySequence = [](const DayReading* a, const DayReading* b) { return a->day < b->day; };
    if (!std::is_sorted(counted.begin(), counted.end(), bySequence))
        std::stable_sort(counted.begin(), counted.end(), bySequence);
    return counted;
}

ShiftAnalysis findTemperatureShift(const CycleDays& cycle)
{
    std::vector<Valid> valid = validReadings(cycle);
    ShiftAnalysis result;
    result.readings = static_cast<int>(valid.size());
    result.disturbedDays = disturbedDaysOf(cycle);
    result.unit = unitOf(valid);
    roundToTheMethodsStep(valid, result.unit);
    const std::int64_t rise = result.unit == TemperatureUnit::Fahrenheit ? kFahrenheitRiseHundredths
                                                                         : kCelsiusRiseHundredths;

    for (std::size_t i = kLowReadings; i < valid.size(); ++i) {
        const auto low = std::span(valid).subspan(i - kLowReadings, kLowReadings);
        const std::int64_t coverline = std::max_element(low.begin(), low.end(), [](const Valid& a, const Valid& b) {
                                           return a.t < b.t;
                                       })->t;
        if (valid[i].t <= coverline)
            continue;
        const auto after = std::span(valid).subspan(i + 1);
        const std::optional<Confirmed> confirmed = confirm(after, coverline, rise);
        if (!confirmed)
            continue;

        const DayReading& first = *valid[i].day;
        const DayReading& confirming = *after[confirmed->at].day;
        TemperatureShift shift;
        shift.firstHigherDay = first.day;
        shift.firstHigherDate = dateOf(cycle, first.day);
        shift.confirmingDay = confirming.day;
        shift.confirmingDate = dateOf(cycle, confirming.day);
        shift.coverlineHundredths = coverline;
        shift.coverline = static_cast<double>(coverline) / 100.0;
        shift.ovulationDate = shift.firstHigherDate - 1.0;
        shift.daysAfterShift = lastDayOf(cycle) - first.day + 1;
        shift.confirmation = confirmed->how;
        if (confirmed->skipped)
            shift.skippedDay = after[*confirmed->skipped].day->day;
        result.shift = shift;
        return result;
    }
    return result;
}

} // namespace korimo::analysis
