#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace korimo {

// The one rule for what counts as a morning temperature, shared by the records grid and the CSV
// import so that a value one of them refuses is never taken in by the other.

enum class TemperatureUnit { Celsius, Fahrenheit };

// A reading in hundredths of a degree. The reading is taken as the grids show it (the shortest
// decimal that reads back as the same double) and rounded half away from zero, so 36.55 is 3655
// and 36.35 is 3635 although neither is exact in binary, and 36.555 is 3656. Comparing these
// integers keeps 36.55 − 36.35 at exactly 0.20. Not-a-number and infinities give 0.
std::int64_t hundredths(double temperature);

// A reading as the method charts it, in hundredths: to the nearest 0.05 °C, or 0.1 °F for a cycle
// in °F, half up (36.62 is 3660, 36.63 and 36.625 are 3665, 97.65 is 9770). Rounded once, from
// the shortest decimal that reads back as the same double, so 97.645 is 9760 although its
// hundredths would be 9765. Not-a-number and infinities give 0, as with hundredths().
inline constexpr std::int64_t kCelsiusStepHundredths = 5;
inline constexpr std::int64_t kFahrenheitStepHundredths = 10;
std::int64_t methodHundredths(double temperature, TemperatureUnit unit);

// A day counts only when its reading is above 0 in hundredths; 0, a null and anything below stand
// for "no reading".
bool isReading(double temperature);

// Body temperatures, in hundredths: nobody measures a living body outside these in the morning,
// and the two ranges lie far apart, so a reading tells its own unit.
inline constexpr std::int64_t kLowestCelsiusHundredths = 3400;
inline constexpr std::int64_t kHighestCelsiusHundredths = 4300;
inline constexpr std::int64_t kLowestFahrenheitHundredths = 9300;
inline constexpr std::int64_t kHighestFahrenheitHundredths = 10950;

// The unit whose body range holds the value; empty when neither does.
std::optional<TemperatureUnit> bodyTemperatureUnit(double value);

// A cycle's readings are in °F when their median is above 45 degrees: no body temperature in °C
// comes near it and none in °F goes below it. Values that are not readings are passed over; empty
// when none is left.
inline constexpr std::int64_t kFahrenheitMedianAboveHundredths = 4500;
std::optional<TemperatureUnit> unitOfReadings(std::span<const double> temperatures);

enum class ReadingCheck {
    NoReading,  // 0: the day has no reading, which is always allowed
    Accepted,   // a body temperature in the unit of the cycle's other readings, or the first one
    OutOfRange, // in neither body range: refused
    OtherUnit,  // a body temperature, but in the other unit than the cycle's other readings
};

// The check of one typed or imported value against the other readings of its cycle (the day's
// own earlier value left out by the caller).
ReadingCheck checkReading(double value, std::span<const double> otherReadings);

// Parses a plain decimal number: an optional sign, digits and at most one decimal point, blanks
// around it ignored. Exponents ("1e3"), thousands separators and anything else are refused.
bool parsePlainDecimal(const QString& text, double* value);

// The texts the user reads when a value is refused or questioned; the typed text is quoted as it
// stands.
QString outOfRangeMessage(const QString& typed);
QString otherUnitQuestion(const QString& typed, TemperatureUnit cycleUnit);

} // namespace korimo
