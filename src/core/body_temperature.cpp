#include "core/body_temperature.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace korimo {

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
    return QStringLiteral("“%1”不是体温：摄氏体温应在34.0到43.0 °C之间，华氏体温应在93.0到109.5 °F之间。")
        .arg(typed);
}

QString otherUnitQuestion(const QString& typed, TemperatureUnit cycleUnit)
{
    return cycleUnit == TemperatureUnit::Celsius
        ? QStringLiteral("“%1”是华氏体温，而本周期的其它体温是摄氏体温。仍要保存吗？").arg(typed)
        : QStringLiteral("“%1”是摄氏体温，而本周期的其它体温是华氏体温。仍要保存吗？").arg(typed);
}

} // namespace korimo
