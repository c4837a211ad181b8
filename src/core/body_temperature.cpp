#include "core/body_temperature.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace korimo {

namespace {

// A finite value below 1e15 as the grids show it: the shortest decimal that reads back as the same
// double, cut after three decimals.
struct Decimal {
    std::int64_t thousandths = 0; // of the magnitude
    bool negative = false;
};

Decimal decimalOf(double value)
{
    Decimal d;
    d.negative = value < 0;
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed);
    if (ec != std::errc()) {
        d.thousandths = std::llround(std::fabs(value) * 1000.0);
        return d;
    }
    const char* p = text;
    std::int64_t whole = 0;
    for (; p != end && *p != '.'; ++p)
        whole = whole * 10 + (*p - '0');
    if (p != end)
        ++p;
    std::int64_t decimals = 0;
    for (int k = 0; k < 3; ++k) {
        decimals = decimals * 10 + (p != end ? *p - '0' : 0);
        if (p != end)
            ++p;
    }
    d.thousandths = whole * 1000 + decimals;
    return d;
}

// Far beyond any reading, and too long to spell out in fixed notation: no decimals matter.
constexpr double kBeyondDecimals = 1e15;

std::int64_t farBeyond(double temperature)
{
    return static_cast<std::int64_t>(std::llround(std::clamp(temperature * 100.0, -9e18, 9e18)));
}

} // namespace

std::int64_t hundredths(double temperature)
{
    if (!std::isfinite(temperature))
        return 0;
    if (std::fabs(temperature) >= kBeyondDecimals)
        return farBeyond(temperature);
    if (std::fabs(temperature) < 0.001)
        return 0;
    const Decimal d = decimalOf(temperature);
    // A third decimal of 5 or more is half a hundredth or more: away from zero.
    const std::int64_t result = d.thousandths / 10 + (d.thousandths % 10 >= 5 ? 1 : 0);
    return d.negative ? -result : result;
}

std::int64_t methodHundredths(double temperature, TemperatureUnit unit)
{
    if (!std::isfinite(temperature))
        return 0;
    if (std::fabs(temperature) >= kBeyondDecimals)
        return farBeyond(temperature);
    const std::int64_t step = 10
        * (unit == TemperatureUnit::Fahrenheit ? kFahrenheitStepHundredths : kCelsiusStepHundredths);
    const Decimal d = decimalOf(temperature);
    // Half up: a remainder of half the step or more goes to the step above. The step is an even
    // number of thousandths, so the digits after the third can never lift a remainder below half
    // the step to half.
    const std::int64_t steps = d.thousandths / step + (2 * (d.thousandths % step) >= step ? 1 : 0);
    const std::int64_t result = steps * step / 10;
    return d.negative ? -result : result;
}

bool isReading(double temperature)
{
    return hundredths(temperature) > 0;
}

std::optional<TemperatureUnit> bodyTemperatureUnit(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const std::int64_t t = hundredths(value);
    if (t >= kLowestCelsiusHundredths && t <= kHighestCelsiusHundredths)
        return TemperatureUnit::Celsius;
    if (t >= kLowestFahrenheitHundredths && t <= kHighestFahrenheitHundredths)
        return TemperatureUnit::Fahrenheit;
    return std::nullopt;
}

std::optional<TemperatureUnit> unitOfReadings(std::span<const double> temperatures)
{
    std::vector<std::int64_t> t;
    t.reserve(temperatures.size());
    for (const double v : temperatures) {
        const std::int64_t h = hundredths(v);
        if (h > 0)
            t.push_back(h);
    }
    if (t.empty())
        return std::nullopt;
    // Twice the median, so that an even count (the mean of the two middle readings) stays whole.
    const auto upper = t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2);
    std::nth_element(t.begin(), upper, t.end());
    const std::int64_t lower = t.size() % 2 == 1 ? *upper : *std::max_element(t.begin(), upper);
    return *upper + lower > 2 * kFahrenheitMedianAboveHundredths ? TemperatureUnit::Fahrenheit
                                                                 : TemperatureUnit::Celsius;
}

ReadingCheck checkReading(double value, std::span<const double> otherReadings)
{
    if (value == 0.0)
        return ReadingCheck::NoReading;
    const std::optional<TemperatureUnit> unit = bodyTemperatureUnit(value);
    if (!unit)
        return ReadingCheck::OutOfRange;
    const std::optional<TemperatureUnit> cycleUnit = unitOfReadings(otherReadings);
    return cycleUnit && *cycleUnit != *unit ? ReadingCheck::OtherUnit : ReadingCheck::Accepted;
}

bool parsePlainDecimal(const QString& text, double* value)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString outOfRangeMessage(const QString& typed)
{
    return QStringLiteral("“%1”不是体温：摄氏体温应在34.0到43.0 °C之间，华氏体温应在93.0到109.5 °F之间。").arg(typed);
}

QString otherUnitQuestion(const QString& typed, TemperatureUnit cycleUnit)
{
    return cycleUnit == TemperatureUnit::Celsius
        ? QStringLiteral("“%1”是华氏体温，而本周期的其它体温是摄氏体温。仍要保存吗？").arg(typed)
        : QStringLiteral("“%1”是摄氏体温，而本周期的其它体温是华氏体温。仍要保存吗？").arg(typed);
}

} // namespace korimo
