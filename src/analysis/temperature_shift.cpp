#include "analysis/temperature_shift.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

std::vector<Valid> validReadings(const CycleDays& cycle)
{
    std::vector<Valid> valid;
    valid.reserve(cycle.readings.size());
    for (const DayReading& d : cycle.readings) {
        const std::int64_t t = hundredths(d.temperature);
        if (t > 0)
            valid.push_back({t, &d});
    }
    const auto bySequence = [](const Valid& a, const Valid& b) { return a.day->day < b.day->day; };
    if (!std::is_sorted(valid.begin(), valid.end(), bySequence))
        std::stable_sort(valid.begin(), valid.end(), bySequence);
    return valid;
}

TemperatureUnit unitOf(const std::vector<Valid>& valid)
{
    if (valid.empty())
        return TemperatureUnit::Celsius;
    std::vector<std::int64_t> t;
    t.reserve(valid.size());
    for (const Valid& v : valid)
        t.push_back(v.t);
    // Twice the median, so that an even count (the mean of the two middle readings) stays whole.
    const auto upper = t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2);
    std::nth_element(t.begin(), upper, t.end());
    const std::int64_t lower = t.size() % 2 == 1 ? *upper : *std::max_element(t.begin(), upper);
    return *upper + lower > 2 * kFahrenheitMedianAboveHundredths ? TemperatureUnit::Fahrenheit
                                                                  : TemperatureUnit::Celsius;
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

} // namespace

std::int64_t hundredths(double temperature)
{
    if (!std::isfinite(temperature))
        return 0;
    const double magnitude = std::fabs(temperature);
    // Far beyond any reading, and too long to spell out in fixed notation: no decimals matter.
    if (magnitude >= 1e15)
        return static_cast<std::int64_t>(std::llround(std::clamp(temperature * 100.0, -9e18, 9e18)));
    if (magnitude < 0.001)
        return 0;
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed);
    if (ec != std::errc())
        return std::llround(temperature * 100.0);
    const char* p = text;
    std::int64_t whole = 0;
    for (; p != end && *p != '.'; ++p)
        whole = whole * 10 + (*p - '0');
    int decimals[3] = {0, 0, 0};
    if (p != end)
        ++p;
    for (int k = 0; k < 3 && p != end; ++k, ++p)
        decimals[k] = *p - '0';
    // A third decimal of 5 or more is half a hundredth or more: away from zero.
    const std::int64_t result = whole * 100 + std::int64_t{decimals[0]} * 10 + decimals[1] + (decimals[2] >= 5 ? 1 : 0);
    return temperature < 0 ? -result : result;
}

bool isReading(double temperature)
{
    return hundredths(temperature) > 0;
}

ShiftAnalysis findTemperatureShift(const CycleDays& cycle)
{
    const std::vector<Valid> valid = validReadings(cycle);
    ShiftAnalysis result;
    result.unit = unitOf(valid);
    const std::int64_t rise =
        result.unit == TemperatureUnit::Fahrenheit ? kFahrenheitRiseHundredths : kCelsiusRiseHundredths;

    for (std::size_t i = kLowReadings; i < valid.size(); ++i) {
        const auto low = std::span(valid).subspan(i - kLowReadings, kLowReadings);
        const std::int64_t coverline =
            std::max_element(low.begin(), low.end(), [](const Valid& a, const Valid& b) { return a.t < b.t; })->t;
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
        shift.firstHigherDate = first.date;
        shift.confirmingDay = confirming.day;
        shift.confirmingDate = confirming.date;
        shift.coverlineHundredths = coverline;
        shift.coverline = static_cast<double>(coverline) / 100.0;
        shift.ovulationDate = first.date - 1.0;
        shift.daysAfterShift = cycle.days - first.day + 1;
        shift.confirmation = confirmed->how;
        if (confirmed->skipped)
            shift.skippedDay = after[*confirmed->skipped].day->day;
        result.shift = shift;
        return result;
    }
    return result;
}

} // namespace korimo::analysis
