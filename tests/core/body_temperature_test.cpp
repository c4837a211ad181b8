/*
 * Tests how body temperature readings are checked, parsed and rounded. checkReading sorts a value
 * against the cycle's other readings into Accepted, OutOfRange, OtherUnit or NoReading, and
 * unitOfReadings gives the cycle's unit. parsePlainDecimal reads typed text as a number, and
 * methodHundredths rounds a reading to its unit's step. Each table row carries its own name, which
 * gtest uses as the test's name; PrintTo prints only that name.
 */
#include "core/body_temperature.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace korimo;

// One row of the reading table: the typed value, the readings already in the cycle and the
// expected check. Its name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct ReadingCase {
    const char* name;
    double value;
    std::vector<double> others;
    ReadingCheck expected;
};

// gtest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of dumping the struct's bytes.
void PrintTo(const ReadingCase& c, std::ostream* os)
{
    *os << c.name;
}

class CheckReading : public testing::TestWithParam<ReadingCase> { };

TEST_P(CheckReading, TakesBodyTemperaturesInTheCyclesUnit)
{
    const ReadingCase& c = GetParam();
    EXPECT_EQ(checkReading(c.value, c.others), c.expected);
}

// Each cycle is in one unit, so a value in the other unit stands out: 97.7 among the Celsius
// readings gives OtherUnit, and so does 36.5 among the Fahrenheit ones.
const std::vector<double> kCelsiusCycle{36.4, 36.5, 36.3};
const std::vector<double> kFahrenheitCycle{97.5, 97.7, 97.6};
// Neither passes as a reading: the table expects OutOfRange for both, and MethodStep expects NaN
// to round to 0.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// The rows bound the ranges at Celsius 34.0 to 43.0 and Fahrenheit 93.0 to 109.5, both ends
// included. A value of 60.0 lies between the ranges and is refused. With no other readings, a
// value in either range is accepted. A value of 0.0 means no reading, and other days at 0.0 or
// below say nothing about the unit.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckReading,
    testing::Values(ReadingCase{"Typical", 36.45, kCelsiusCycle, ReadingCheck::Accepted},
                    ReadingCase{"LowestCelsius", 34.0, kCelsiusCycle, ReadingCheck::Accepted},
                    ReadingCase{"HighestCelsius", 43.0, kCelsiusCycle, ReadingCheck::Accepted},
                    ReadingCase{"BelowCelsius", 33.9, kCelsiusCycle, ReadingCheck::OutOfRange},
                    ReadingCase{"AboveCelsius", 43.1, kCelsiusCycle, ReadingCheck::OutOfRange},
                    ReadingCase{"FahrenheitAmongCelsius", 97.7, kCelsiusCycle, ReadingCheck::OtherUnit},
                    ReadingCase{"CelsiusAmongFahrenheit", 36.5, kFahrenheitCycle, ReadingCheck::OtherUnit},
                    ReadingCase{"FahrenheitAmongFahrenheit", 97.7, kFahrenheitCycle, ReadingCheck::Accepted},
                    ReadingCase{"LowestFahrenheit", 93.0, {}, ReadingCheck::Accepted},
                    ReadingCase{"HighestFahrenheit", 109.5, {}, ReadingCheck::Accepted},
                    ReadingCase{"AboveFahrenheit", 109.6, {}, ReadingCheck::OutOfRange},
                    ReadingCase{"BetweenTheRanges", 60.0, {}, ReadingCheck::OutOfRange},
                    ReadingCase{"FarTooHigh", 150.0, kCelsiusCycle, ReadingCheck::OutOfRange},
                    ReadingCase{"Negative", -36.5, kCelsiusCycle, ReadingCheck::OutOfRange},
                    ReadingCase{"NotANumber", kNaN, kCelsiusCycle, ReadingCheck::OutOfRange},
                    ReadingCase{"Infinite", kInfinity, kCelsiusCycle, ReadingCheck::OutOfRange},
                    ReadingCase{"ZeroIsNoReading", 0.0, kCelsiusCycle, ReadingCheck::NoReading},
                    ReadingCase{"FirstReadingOfTheCycle", 97.7, {}, ReadingCheck::Accepted},
                    // Days without a reading say nothing of the cycle's unit.
                    ReadingCase{"OthersWithoutReadings", 97.7, {0.0, 0.0, -1.0}, ReadingCheck::Accepted}),
    [](const testing::TestParamInfo<ReadingCase>& p) { return std::string(p.param.name); });

// The median of three readings is the middle one after sorting. For 36.4, 36.5 and 97.7 that is
// 36.5, so the unit is Celsius and the single 97.7 does not decide it. A list holding only 0.0 has
// no reading, so it gives no unit.
TEST(UnitOfReadings, FollowsTheMedianSoOneSlipDoesNotDecideIt)
{
    EXPECT_EQ(unitOfReadings(std::vector<double>{36.4, 97.7, 36.5}), TemperatureUnit::Celsius);
    EXPECT_EQ(unitOfReadings(std::vector<double>{97.4, 36.7, 97.5}), TemperatureUnit::Fahrenheit);
    EXPECT_EQ(unitOfReadings(std::vector<double>{0.0}), std::nullopt);
}

// The value field is compared only when ok is true; refused rows carry 0.
struct DecimalCase {
    const char* name;
    const char* text;
    bool ok;
    double value;
};

void PrintTo(const DecimalCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlainDecimal : public testing::TestWithParam<DecimalCase> { };

TEST_P(PlainDecimal, TakesOnlyDigitsWithOnePoint)
{
    const DecimalCase& c = GetParam();
    // The value starts at -1.0, which no accepted row produces, so the else branch can tell that a
    // refused text left it untouched.
    double value = -1.0;
    EXPECT_EQ(parsePlainDecimal(QString::fromUtf8(c.text), &value), c.ok);
    if (c.ok)
        EXPECT_DOUBLE_EQ(value, c.value);
    else
        EXPECT_EQ(value, -1.0) << "a refused text leaves the value alone";
}

// Blanks around the number, a sign and a leading point are accepted. Exponents, a second point, a
// comma, a lone sign or point, empty text, "inf" and hex are all refused.
INSTANTIATE_TEST_SUITE_P(
    Table, PlainDecimal,
    testing::Values(DecimalCase{"Decimal", "36.45", true, 36.45}, DecimalCase{"Whole", "37", true, 37.0},
                    DecimalCase{"Blanks", " 36.5 ", true, 36.5}, DecimalCase{"Signed", "-1.5", true, -1.5},
                    DecimalCase{"LeadingPoint", ".5", true, 0.5}, DecimalCase{"Exponent", "1e3", false, 0},
                    DecimalCase{"CapitalExponent", "3.65E1", false, 0}, DecimalCase{"TwoPoints", "36.4.5", false, 0},
                    DecimalCase{"Comma", "36,5", false, 0}, DecimalCase{"LoneSign", "-", false, 0},
                    DecimalCase{"LonePoint", ".", false, 0}, DecimalCase{"Empty", "", false, 0},
                    DecimalCase{"Infinity", "inf", false, 0}, DecimalCase{"Hex", "0x24", false, 0}),
    [](const testing::TestParamInfo<DecimalCase>& p) { return std::string(p.param.name); });

// The expected field is the rounded reading in hundredths. Celsius steps are 5 hundredths (0.05)
// and Fahrenheit steps are 10 hundredths (0.1).
struct StepCase {
    const char* name;
    double value;
    TemperatureUnit unit;
    std::int64_t expected;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class MethodStep : public testing::TestWithParam<StepCase> { };

TEST_P(MethodStep, RoundsAReadingToTheStepTheMethodIsTaughtIn)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(methodHundredths(c.value, c.unit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MethodStep,
                         testing::Values(StepCase{"DownToTheStepBelow", 36.62, TemperatureUnit::Celsius, 3660},
                                         StepCase{"UpToTheStepAbove", 36.63, TemperatureUnit::Celsius, 3665},
                                         StepCase{"HalfwayGoesUp", 36.625, TemperatureUnit::Celsius, 3665},
                                         StepCase{"JustBelowHalfwayGoesDown", 36.6249, TemperatureUnit::Celsius, 3660},
                                         StepCase{"OnTheStepStays", 36.55, TemperatureUnit::Celsius, 3655},
                                         StepCase{"UpIntoTheNextDegree", 36.98, TemperatureUnit::Celsius, 3700},
                                         StepCase{"FahrenheitTenthBelow", 97.64, TemperatureUnit::Fahrenheit, 9760},
                                         StepCase{"FahrenheitHalfwayGoesUp", 97.65, TemperatureUnit::Fahrenheit, 9770},
                                         // Rounded from the reading itself, never from its hundredths (97.65).
                                         StepCase{"FahrenheitJustBelowHalfwayGoesDown", 97.645,
                                                  TemperatureUnit::Fahrenheit, 9760},
                                         StepCase{"FahrenheitOnTheStepStays", 98.6, TemperatureUnit::Fahrenheit, 9860},
                                         StepCase{"NoReadingStaysNone", 0.0, TemperatureUnit::Celsius, 0},
                                         StepCase{"NotANumberIsNone", kNaN, TemperatureUnit::Celsius, 0}),
                         [](const testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

// The refusal must quote the typed text and the bounds of both ranges. A Fahrenheit-looking value
// in a Celsius cycle must be met with a question naming 华氏, the Chinese word for Fahrenheit; main
// fixes the locale to Chinese.
TEST(TemperatureTexts, NameTheTypedTextAndBothRanges)
{
    const QString refused = outOfRangeMessage(QStringLiteral("150"));
    EXPECT_TRUE(refused.contains(QStringLiteral("150")));
    EXPECT_TRUE(refused.contains(QStringLiteral("34.0")) && refused.contains(QStringLiteral("43.0")));
    EXPECT_TRUE(refused.contains(QStringLiteral("93.0")) && refused.contains(QStringLiteral("109.5")));
    EXPECT_TRUE(otherUnitQuestion(QStringLiteral("97.7"), TemperatureUnit::Celsius).contains(QStringLiteral("华氏")));
}

} // namespace
