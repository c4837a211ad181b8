#include "analysis/temperature_shift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace korimo::analysis;

// 2023-03-15 as days since 1899-12-30.
constexpr double kStart = 45000.0;
// Stands for a day that has no record at all (as opposed to a record without a reading, 0).
constexpr double kNoRecord = -1000.0;

// Day k (from 1) of the list is dated kStart + k - 1. 天数 is the length of the list unless given.
CycleDays cycleOf(const std::vector<double>& temperatures, int days = 0)
{
    CycleDays c;
    c.startDate = kStart;
    c.days = days > 0 ? days : static_cast<int>(temperatures.size());
    for (std::size_t k = 0; k < temperatures.size(); ++k)
        if (temperatures[k] != kNoRecord)
            c.readings.push_back({static_cast<int>(k) + 1, temperatures[k]});
    return c;
}

// Twelve days before the rise: none is higher than the six before it, and the last six peak at
// 36.40, the coverline of a candidate on day 13.
std::vector<double> afterLowPhase(std::vector<double> rest)
{
    std::vector<double> t{36.4, 36.3, 36.2, 36.4, 36.3, 36.2, 36.3, 36.4, 36.3, 36.2, 36.3, 36.4};
    t.insert(t.end(), rest.begin(), rest.end());
    return t;
}

struct Expected {
    int firstHigherDay;
    int confirmingDay;
    std::int64_t coverline;
    Confirmation how;
    std::optional<int> skippedDay = std::nullopt;
};

struct ShiftCase {
    std::string name;
    std::vector<double> temperatures;
    int days; // 天数; 0 for the length of the list
    TemperatureUnit unit;
    std::optional<Expected> expected;
};

void PrintTo(const ShiftCase& c, std::ostream* os)
{
    *os << c.name;
}

const auto C = TemperatureUnit::Celsius;
const auto F = TemperatureUnit::Fahrenheit;

const ShiftCase kCases[] = {
    // Three readings above 36.40 from day 13, the third 0.30 above: the plain rule.
    {"ClearShift", afterLowPhase({36.6, 36.7, 36.7, 36.8, 36.7}), 28, C,
     Expected{13, 15, 3640, Confirmation::ThirdReading}},
    // 36.55 - 36.35 is 0.1999... in doubles; in hundredths it is exactly the rise, so the third
    // confirms and no fourth is waited for.
    {"ThirdExactlyPointTwoAbove",
     {36.25, 36.35, 36.15, 36.30, 36.20, 36.35, 36.25, 36.30, 36.20, 36.35, 36.25, 36.30, 36.45, 36.50, 36.55, 36.60},
     0,
     C,
     Expected{13, 15, 3635, Confirmation::ThirdReading}},
    // A small rise: the third is only 0.15 above, so a fourth reading is needed; it confirms though
    // it is only 0.05 above.
    {"SmallRiseConfirmedByAFourth", afterLowPhase({36.5, 36.6, 36.55, 36.45, 36.6}), 0, C,
     Expected{13, 16, 3640, Confirmation::FourthReading}},
    // A small rise that fails: the fourth falls to the coverline; no later reading rises above
    // the six before it.
    {"SmallRiseThenAFallIsNoShift", afterLowPhase({36.5, 36.5, 36.5, 36.4, 36.5, 36.5}), 0, C, std::nullopt},
    // A day that falls back: the day after the candidate falls to the coverline (equal counts as
    // fallen); it is left out and day 16 is the third, 0.30 above.
    {"FallRightAfterTheCandidateIsLeftOut", afterLowPhase({36.6, 36.4, 36.6, 36.7, 36.7}), 0, C,
     Expected{13, 16, 3640, Confirmation::SkippedReading, 14}},
    // The same with the fall on the second day after the candidate; day 16 rises exactly 0.20.
    {"FallOnTheSecondDayIsLeftOut", afterLowPhase({36.6, 36.7, 36.3, 36.6, 36.7}), 0, C,
     Expected{13, 16, 3640, Confirmation::SkippedReading, 15}},
    // The exceptions never combine: with one day left out, a third only 0.10 above is not helped
    // by a fourth.
    {"FallThenSmallRiseIsNoShift", afterLowPhase({36.6, 36.3, 36.5, 36.5, 36.5, 36.5}), 0, C, std::nullopt},
    // Day 13 fails (two days fall back); day 19 rises above 36.60, the highest of the six before
    // it, and holds.
    {"FirstCandidateFailsALaterOneHolds", afterLowPhase({36.6, 36.3, 36.2, 36.3, 36.3, 36.4, 36.7, 36.8, 36.9}), 30, C,
     Expected{19, 21, 3660, Confirmation::ThirdReading}},
    // Day 9 has no reading and day 11 no record: the six readings before day 13 reach back to
    // day 5, whose 36.50 is the coverline.
    {"MissingDaysInsideTheSixDoNotCount",
     {36.3, 36.2, 36.3, 36.4, 36.5, 36.3, 36.3, 36.2, 0.0, 36.3, kNoRecord, 36.4, 36.6, 36.7, 36.8},
     0,
     C,
     Expected{13, 15, 3650, Confirmation::ThirdReading}},
    // Nine readings are the fewest that can hold a shift: six low ones and three high.
    {"NineReadingsAreEnough",
     {36.3, 36.3, 36.3, 36.3, 36.3, 36.3, 36.7, 36.8, 36.9},
     0,
     C,
     Expected{7, 9, 3630, Confirmation::ThirdReading}},
    // Eight readings (the last two days are empty) can never hold one.
    {"FewerThanNineReadingsHoldNoShift",
     {36.3, 36.3, 36.3, 36.3, 36.3, 36.3, 36.7, 36.8, 0.0, 0.0},
     0,
     C,
     std::nullopt},
    // In °F the rise is 0.40: a third 0.30 above is a small rise, and the fourth confirms.
    {"FahrenheitNeedsPointFourAbove",
     {97.5, 97.6, 97.4, 97.5, 97.6, 97.4, 97.5, 97.6, 97.5, 97.4, 97.5, 97.6, 97.8, 97.9, 97.9, 97.7},
     0,
     F,
     Expected{13, 16, 9760, Confirmation::FourthReading}},
    {"FahrenheitThirdPointFourAbove",
     {97.5, 97.6, 97.4, 97.5, 97.6, 97.4, 97.5, 97.6, 97.5, 97.4, 97.5, 97.6, 97.8, 97.9, 98.0},
     0,
     F,
     Expected{13, 15, 9760, Confirmation::ThirdReading}},
    // No reading is ever higher than the six before it.
    {"FlatCycleHasNoShift", std::vector<double>(28, 36.5), 0, C, std::nullopt},
    // The rise comes on the last two days: too few readings follow to confirm it.
    {"RiseOnTheLastDaysIsNotConfirmed", afterLowPhase({36.6, 36.7}), 0, C, std::nullopt},
    {"NoReadingsAtAll", {0.0, 0.0, kNoRecord, -1.0}, 0, C, std::nullopt},
    // The method reads to the nearest 0.05 °C: six low readings that peak at 36.62 have the
    // coverline 36.60, so a third reading of 36.80 (0.18 above 36.62) is the full rise.
    {"PeakOf3662IsTheCoverline3660",
     {36.40, 36.45, 36.62, 36.50, 36.40, 36.45, 36.70, 36.75, 36.80, 36.50},
     0,
     C,
     Expected{7, 9, 3660, Confirmation::ThirdReading}},
    // 36.63 rounds up to 36.65: 36.64 rounds to the coverline and is no candidate; 36.70 is, and
    // 36.90 is the full rise above 36.65 (taken as typed, 36.64 would rise above 36.63 and wait for
    // a fourth).
    {"PeakOf3663IsTheCoverline3665",
     {36.40, 36.45, 36.63, 36.50, 36.40, 36.45, 36.64, 36.70, 36.80, 36.90},
     0,
     C,
     Expected{8, 10, 3665, Confirmation::ThirdReading}},
    // Halfway between two steps goes up: 36.625 is 36.65.
    {"HalfwayPeakRoundsUp",
     {36.40, 36.45, 36.625, 36.50, 36.40, 36.45, 36.70, 36.75, 36.85},
     0,
     C,
     Expected{7, 9, 3665, Confirmation::ThirdReading}},
    // In °F the step is 0.1: 97.64 is 97.6, and 98.0 is the full rise of 0.40 above it.
    {"FahrenheitPeakOf9764IsTheCoverline9760",
     {97.40, 97.50, 97.64, 97.50, 97.40, 97.50, 97.70, 97.80, 98.00, 97.50},
     0,
     F,
     Expected{7, 9, 9760, Confirmation::ThirdReading}},
};

class TemperatureShiftTable : public ::testing::TestWithParam<ShiftCase> { };

TEST_P(TemperatureShiftTable, FindsTheShiftOfTheTextbookCase)
{
    const ShiftCase& c = GetParam();
    const CycleDays cycle = cycleOf(c.temperatures, c.days);
    const ShiftAnalysis result = findTemperatureShift(cycle);
    EXPECT_EQ(result.unit, c.unit);
    ASSERT_EQ(result.shift.has_value(), c.expected.has_value());
    if (!c.expected)
        return;
    const TemperatureShift& s = *result.shift;
    const Expected& e = *c.expected;
    EXPECT_EQ(s.firstHigherDay, e.firstHigherDay);
    EXPECT_EQ(s.confirmingDay, e.confirmingDay);
    EXPECT_EQ(s.coverlineHundredths, e.coverline);
    EXPECT_DOUBLE_EQ(s.coverline, static_cast<double>(e.coverline) / 100.0);
    EXPECT_EQ(s.confirmation, e.how);
    EXPECT_EQ(s.skippedDay, e.skippedDay);
    EXPECT_EQ(s.firstHigherDate, kStart + e.firstHigherDay - 1);
    EXPECT_EQ(s.confirmingDate, kStart + e.confirmingDay - 1);
    EXPECT_EQ(s.ovulationDate, kStart + e.firstHigherDay - 2);
    EXPECT_EQ(s.daysAfterShift, cycle.days - e.firstHigherDay + 1);
}

INSTANTIATE_TEST_SUITE_P(Textbook, TemperatureShiftTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ShiftCase>& test) { return test.param.name; });

// A reading marked as disturbed (a fever, a late night) is left out of the rule altogether. Each
// case holds a cycle whose marked reading changes what the rule finds, and what it finds with the
// mark and without it.
struct MarkedCase {
    std::string name;
    std::vector<double> temperatures;
    std::vector<int> marked; // 序号
    std::optional<Expected> withoutMark;
    std::optional<Expected> withMark;
};

void PrintTo(const MarkedCase& c, std::ostream* os)
{
    *os << c.name;
}

const MarkedCase kMarkedCases[] = {
    // A fever on day 13 would be the first higher reading. Marked, it is no candidate: day 14 is,
    // above the same six, and day 16 confirms it.
    {"AsTheWouldBeCandidate",
     afterLowPhase({37.2, 36.6, 36.7, 36.8, 36.7}),
     {13},
     Expected{13, 15, 3640, Confirmation::ThirdReading},
     Expected{14, 16, 3640, Confirmation::ThirdReading}},
    // A late night on day 10 reads 36.70. Among the six before every later reading it keeps them
    // all below it: no shift. Marked, the six before day 13 reach back to day 6 past it (36.20 to
    // 36.40), and day 13 is a candidate that day 15 confirms.
    {"InsideTheSix",
     {36.3, 36.2, 36.3, 36.4, 36.3, 36.2, 36.3, 36.4, 36.3, 36.7, 36.3, 36.4, 36.55, 36.6, 36.65, 36.6, 36.65},
     {10},
     std::nullopt,
     Expected{13, 15, 3640, Confirmation::ThirdReading}},
    // Day 15, the third reading, is high by 0.50 after alcohol and would confirm on its own.
    // Marked, the third is day 16, only 0.10 above, and day 17 has to confirm as the fourth.
    {"InsideTheThree",
     afterLowPhase({36.6, 36.7, 36.9, 36.5, 36.45}),
     {15},
     Expected{13, 15, 3640, Confirmation::ThirdReading},
     Expected{13, 17, 3640, Confirmation::FourthReading}},
    // Marked as the reading that falls back: the three after the candidate are days 14, 16 and
    // 17 with none left out.
    {"AsTheReadingThatFalls",
     afterLowPhase({36.6, 36.7, 36.3, 36.6, 36.7}),
     {15},
     Expected{13, 16, 3640, Confirmation::SkippedReading, 15},
     Expected{13, 16, 3640, Confirmation::ThirdReading}},
};

void expectFound(const ShiftAnalysis& result, const std::optional<Expected>& expected)
{
    ASSERT_EQ(result.shift.has_value(), expected.has_value());
    if (!expected)
        return;
    EXPECT_EQ(result.shift->firstHigherDay, expected->firstHigherDay);
    EXPECT_EQ(result.shift->confirmingDay, expected->confirmingDay);
    EXPECT_EQ(result.shift->coverlineHundredths, expected->coverline);
    EXPECT_EQ(result.shift->confirmation, expected->how);
    EXPECT_EQ(result.shift->skippedDay, expected->skippedDay);
}

class MarkedReadingTable : public ::testing::TestWithParam<MarkedCase> { };

TEST_P(MarkedReadingTable, IsNeitherCandidateNorOneOfTheSixNorOfTheThree)
{
    const MarkedCase& c = GetParam();
    CycleDays cycle = cycleOf(c.temperatures);
    {
        SCOPED_TRACE("without the mark");
        expectFound(findTemperatureShift(cycle), c.withoutMark);
        EXPECT_TRUE(findTemperatureShift(cycle).disturbedDays.empty());
    }
    for (DayReading& d : cycle.readings)
        d.disturbed = std::find(c.marked.begin(), c.marked.end(), d.day) != c.marked.end();
    SCOPED_TRACE("with the mark");
    const ShiftAnalysis found = findTemperatureShift(cycle);
    expectFound(found, c.withMark);
    EXPECT_EQ(found.disturbedDays, c.marked);
    EXPECT_EQ(found.readings, static_cast<int>(c.temperatures.size() - c.marked.size()));
}

INSTANTIATE_TEST_SUITE_P(Marked, MarkedReadingTable, ::testing::ValuesIn(kMarkedCases),
                         [](const ::testing::TestParamInfo<MarkedCase>& test) { return test.param.name; });

TEST(TemperatureShift, OnlyMarkedReadingsOfTheCyclesOwnDaysAreListed)
{
    // Day 3 is marked but has no reading; day 22 is marked but lies after the cycle's 20 days.
    CycleDays cycle = cycleOf({36.3, 36.4, 0.0, 36.3, 36.2, 37.1}, 20);
    cycle.readings.push_back({22, 36.5, true, false});
    cycle.readings[2].disturbed = true;
    cycle.readings[5].disturbed = true;
    EXPECT_EQ(findTemperatureShift(cycle).disturbedDays, std::vector<int>{6});
}

TEST(TemperatureShift, OnlyDaysOneToTheCyclesDaysCount)
{
    // Day records after 天数 (a 天数 shortened and not saved): the rise after day 20 is not the
    // cycle's. Without a 天数 every day that holds a record counts.
    std::vector<double> t(21, 36.3);
    t.insert(t.end(), {36.8, 36.8, 36.9, 36.8});
    EXPECT_FALSE(findTemperatureShift(cycleOf(t, 20)).shift);
    CycleDays open = cycleOf(t);
    open.days = 0;
    const ShiftAnalysis found = findTemperatureShift(open);
    ASSERT_TRUE(found.shift);
    EXPECT_EQ(found.shift->firstHigherDay, 22);
    EXPECT_EQ(found.shift->daysAfterShift, 4); // days 22 to 25, the last that holds a record
    EXPECT_EQ(lastDayOf(open), 25);
}

TEST(TemperatureShift, DaysAreReadInSequenceOrderWhateverTheOrderGiven)
{
    CycleDays cycle = cycleOf(afterLowPhase({36.6, 36.7, 36.7}));
    std::reverse(cycle.readings.begin(), cycle.readings.end());
    const ShiftAnalysis result = findTemperatureShift(cycle);
    ASSERT_TRUE(result.shift);
    EXPECT_EQ(result.shift->firstHigherDay, 13);
    EXPECT_EQ(result.shift->confirmingDay, 15);
}

TEST(TemperatureShift, DatesComeFromTheStartDateAndTheDayNumberNeverFromTheRecordsDates)
{
    // Day records whose own dates are empty or belong to another month: the dates of the shift
    // are 起始日期 + 序号 - 1 all the same, as saving the cycle would have given them.
    CycleDays cycle = cycleOf(afterLowPhase({36.6, 36.7, 36.7}), 20);
    cycle.startDate = kStart + 100.0;
    const ShiftAnalysis result = findTemperatureShift(cycle);
    ASSERT_TRUE(result.shift);
    EXPECT_EQ(result.shift->firstHigherDate, kStart + 112.0);
    EXPECT_EQ(result.shift->ovulationDate, kStart + 111.0);
    EXPECT_EQ(result.shift->confirmingDate, kStart + 114.0);
    EXPECT_EQ(result.shift->daysAfterShift, 8);
}

struct UnitCase {
    std::vector<double> temperatures;
    TemperatureUnit unit;
};

TEST(TemperatureShift, TheMedianReadingDecidesTheUnit)
{
    const UnitCase cases[] = {
        {{36.5, 36.5, 36.5, 98.0, 98.0}, C}, // a few °F slips in a °C cycle
        {{36.5, 36.5, 98.0, 98.0, 98.0}, F},
        {{40.0, 50.0}, C},                  // an even count takes the mean of the middle two: 45.00
        {{40.0, 50.02}, F},                 // 45.01
        {{0.0, -98.0, 36.5, kNoRecord}, C}, // days without a reading do not vote
        {{98.0, 0.0, 0.0, 0.0}, F},
    };
    for (const UnitCase& c : cases) {
        std::string list;
        for (double t : c.temperatures)
            list += std::to_string(t) + " ";
        EXPECT_EQ(findTemperatureShift(cycleOf(c.temperatures)).unit, c.unit) << list;
    }
}

TEST(TemperatureShift, ReadingsAreHundredthsRoundedHalfAwayFromZero)
{
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {
        {36.55, 3655},
        {36.35, 3635},
        {36.0, 3600},
        {97.7, 9770},
        {36.555, 3656},
        {36.545, 3655},
        {36.544, 3654},
        {36.125, 3613}, // halves go up
        {-36.555, -3656},
        {-0.005, -1},
        {0.005, 1},
        {0.004, 0}, // and away from zero below it
        {0.0, 0},
        {1e-300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hundredths(c.value), c.expected) << c.value;
}

TEST(TemperatureShift, OnlyReadingsAboveZeroCount)
{
    const struct {
        double value;
        bool counts;
    } cases[] = {{36.5, true}, {0.005, true},  {0.004, false},
                 {0.0, false}, {-36.5, false}, {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(isReading(c.value), c.counts) << c.value;
}

} // namespace
