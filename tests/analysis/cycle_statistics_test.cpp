#include "analysis/cycle_analysis.h"
#include "analysis/cycle_statistics.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace korimo::analysis;

struct StatisticsCase {
    std::string name;
    std::vector<CycleSummary> cycles;
    CycleStatistics expected;
};

void PrintTo(const StatisticsCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::optional<int> kNoShift = std::nullopt;

const StatisticsCase kCases[] = {
    // An empty file: a count of 0 and nothing else to say.
    {"NoCycles", {}, {0, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt}},
    {"OneCycle", {{45000, 28, 14}}, {1, 28.0, 28, 28, 1, 14.0, 45028.0}},
    // The length after the shift is averaged over the two cycles that have one.
    {"AfterShiftOverCyclesWithAShiftOnly",
     {{45000, 28, 14}, {45028, 30, kNoShift}, {45058, 26, 12}},
     {3, 28.0, 26, 30, 2, 13.0, 45086.0}},
    // An average of 28.5 days: the next start is 29 days after the latest one.
    {"NoShiftAnywhereAndAHalfDayRoundsUp",
     {{45000, 28, kNoShift}, {45028, 29, kNoShift}},
     {2, 28.5, 28, 29, 0, std::nullopt, 45057.0}},
    // Eight cycles given out of date order. The next start comes from the six latest by start date
    // (28, 29, 28, 30, 27, 28: 28.33 rounds down to 28), not from all eight (36.25) nor from the
    // last six given (39); the other figures take all eight.
    {"NextStartFromTheSixLatestByStartDate",
     {{44262, 28, kNoShift},
      {44120, 28, kNoShift},
      {44000, 60, kNoShift},
      {44177, 28, kNoShift},
      {44060, 60, kNoShift},
      {44235, 27, kNoShift},
      {44148, 29, kNoShift},
      {44205, 30, kNoShift}},
     {8, 36.25, 27, 60, 0, std::nullopt, 44290.0}},
    // Two cycles start on day 100, at the edge of the six latest: the one given later counts as
    // the later one (40 days with the five of 30: 31.67, rounded to 32).
    {"CyclesOnTheSameStartDateCountInTheOrderGiven",
     {{100, 20, kNoShift},
      {100, 40, kNoShift},
      {130, 30, kNoShift},
      {160, 30, kNoShift},
      {190, 30, kNoShift},
      {220, 30, kNoShift},
      {250, 30, kNoShift}},
     {7, 210.0 / 7, 20, 40, 0, std::nullopt, 282.0}},
    // The latest cycle is still running: its planned 40 days are no length yet, and its high phase
    // is not over. It is counted and its shift too, but the lengths, the high phase and the next
    // start come from the ended cycles: 28 and 30 days, so the next start is 29 days after the
    // running cycle's start, and the one ended high phase of 16 days is the average.
    {"ARunningCycleIsCountedButItsPlannedDaysAreNot",
     {{45000, 28, kNoShift}, {45028, 30, 16}, {45058, 40, 12, true}},
     {3, 29.0, 28, 30, 2, 16.0, 45087.0}},
    // Only a running cycle: no length is known and no next start can be told.
    {"OnlyARunningCycle",
     {{45058, 28, kNoShift, true}},
     {1, std::nullopt, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt}},
};

class CycleStatisticsTable : public ::testing::TestWithParam<StatisticsCase> { };

TEST_P(CycleStatisticsTable, SumsUpTheCycles)
{
    const StatisticsCase& c = GetParam();
    const CycleStatistics s = cycleStatistics(c.cycles);
    const CycleStatistics& e = c.expected;
    EXPECT_EQ(s.count, e.count);
    EXPECT_EQ(s.averageDays, e.averageDays);
    EXPECT_EQ(s.shortestDays, e.shortestDays);
    EXPECT_EQ(s.longestDays, e.longestDays);
    EXPECT_EQ(s.cyclesWithShift, e.cyclesWithShift);
    EXPECT_EQ(s.averageDaysAfterShift, e.averageDaysAfterShift);
    EXPECT_EQ(s.expectedNextStart, e.expectedNextStart);
}

INSTANTIATE_TEST_SUITE_P(Cases, CycleStatisticsTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StatisticsCase>& test) { return test.param.name; });

CycleDays cycleOf(double startDate, int days, const std::vector<double>& temperatures)
{
    CycleDays c;
    c.startDate = startDate;
    c.days = days;
    for (std::size_t k = 0; k < temperatures.size(); ++k)
        c.readings.push_back({static_cast<int>(k) + 1, temperatures[k]});
    return c;
}

TEST(AnalyseCycles, EachCycleGoesThroughTheRuleAndItsShiftIntoTheStatistics)
{
    const std::vector<CycleDays> cycles{
        cycleOf(45000, 28, {36.3, 36.3, 36.3, 36.3, 36.3, 36.3, 36.7, 36.8, 36.9}),
        cycleOf(45028, 30, std::vector<double>(30, 36.5)),
    };
    const FileAnalysis result = analyseCycles(cycles, 46000);
    ASSERT_EQ(result.cycles.size(), 2u);
    ASSERT_TRUE(result.cycles[0].shift);
    EXPECT_EQ(result.cycles[0].shift->firstHigherDay, 7);
    EXPECT_FALSE(result.cycles[1].shift);
    EXPECT_EQ(result.statistics.count, 2);
    EXPECT_EQ(result.statistics.cyclesWithShift, 1);
    EXPECT_EQ(result.statistics.averageDaysAfterShift, 22.0); // 28 - 7 + 1
    EXPECT_EQ(result.statistics.expectedNextStart, 45028.0 + 29.0);
}

TEST(AnalyseCycles, ACycleWhoseLastDayIsTodayOrLaterIsRunning)
{
    // The last cycle starts on day 45056 and plans 34 days: its last day is 45089.
    const std::vector<CycleDays> cycles{cycleOf(45000, 28, {}), cycleOf(45028, 26, {}), cycleOf(45056, 34, {})};
    struct Case {
        double today;
        bool lastRunning;
    };
    for (const Case c : {Case{45089, true}, Case{45070, true}, Case{45089.9, true}, Case{45090, false}}) {
        SCOPED_TRACE(c.today);
        const CycleStatistics s = analyseCycles(cycles, c.today).statistics;
        EXPECT_EQ(s.count, 3);
        EXPECT_EQ(s.averageDays, c.lastRunning ? 27.0 : 88.0 / 3);
        EXPECT_EQ(s.shortestDays, 26);
        EXPECT_EQ(s.longestDays, c.lastRunning ? 28 : 34);
        // The latest start plus the rounded average of the ended cycles.
        EXPECT_EQ(s.expectedNextStart, 45056.0 + (c.lastRunning ? 27.0 : 29.0));
    }
}

TEST(AnalyseCycles, NoCyclesGiveNoResults)
{
    const FileAnalysis result = analyseCycles({}, 45000);
    EXPECT_TRUE(result.cycles.empty());
    EXPECT_EQ(result.statistics.count, 0);
    EXPECT_FALSE(result.statistics.averageDays);
    EXPECT_FALSE(result.statistics.expectedNextStart);
}

} // namespace

namespace {

// Twenty-one low readings, then a clear rise from day 22: a shift on day 22 when the rule may read
// that far.
std::vector<double> riseOnDay22(int records)
{
    std::vector<double> t(21, 36.3);
    for (int day = 22; day <= records; ++day)
        t.push_back(36.8);
    return t;
}

TEST(AnalyseCycles, DayRowsAfterTheCyclesDaysAreNoPartOfIt)
{
    // 天数 20 over 28 day rows: the rise on day 22 lies after the cycle's last day.
    const std::vector<CycleDays> cycles{cycleOf(45000, 20, riseOnDay22(28))};
    const FileAnalysis result = analyseCycles(cycles, 46000);
    EXPECT_EQ(result.cycles[0].shift ? result.cycles[0].shift->firstHigherDay : 0, 0) << "no 升温日 after day 20";
    EXPECT_EQ(result.statistics.cyclesWithShift, 0);
    EXPECT_FALSE(result.statistics.averageDaysAfterShift);
}

// Seven ended cycles of 29 and 30 days (206 days, 29.4 on average), then one whose 天数 is empty,
// with 20 day records and a shift on day 15.
std::vector<CycleDays> sevenEndedAndOneWithoutDays()
{
    std::vector<CycleDays> cycles;
    double start = 45000;
    for (const int days : {29, 30, 29, 30, 29, 30, 29}) {
        cycles.push_back(cycleOf(start, days, {}));
        start += days;
    }
    std::vector<double> t(14, 36.3);
    t.insert(t.end(), {36.7, 36.8, 36.8, 36.8, 36.7, 36.8});
    cycles.push_back(cycleOf(start, 0, t));
    return cycles;
}

TEST(AnalyseCycles, ACycleWithoutDaysIsRunningAndItsDaysAreThoseWithRecords)
{
    const std::vector<CycleDays> cycles = sevenEndedAndOneWithoutDays();
    const double lastStart = cycles.back().startDate;
    // Long after the cycle's records: its days are the 20 that hold records.
    const FileAnalysis result = analyseCycles(cycles, lastStart + 200);
    const CycleStatistics& s = result.statistics;
    EXPECT_EQ(s.count, 8);
    EXPECT_EQ(s.averageDays, 206.0 / 7); // not 25.8 with a cycle of 0 days
    EXPECT_EQ(s.shortestDays, 29);
    EXPECT_EQ(s.longestDays, 30);
    // The six latest ended cycles: 177 days, 29.5, rounded up to 30.
    EXPECT_EQ(s.expectedNextStart, lastStart + 30);
    ASSERT_TRUE(result.cycles.back().shift);
    EXPECT_EQ(result.cycles.back().shift->firstHigherDay, 15);
    EXPECT_EQ(result.cycles.back().shift->daysAfterShift, 6); // days 15 to 20, not 0 - 15 + 1
    // Running: its high phase stays out of the average.
    EXPECT_EQ(s.cyclesWithShift, 1);
    EXPECT_FALSE(s.averageDaysAfterShift);
}

TEST(AnalyseCycles, ARunningCyclesHighPhaseCountsUpToTodayAndStaysOutOfTheAverage)
{
    // An ended cycle with 14 days after its shift, then one planned for 100 days with a shift on
    // day 12, today being its day 20.
    std::vector<double> t(11, 36.3);
    t.insert(t.end(), {36.7, 36.8, 36.9, 36.8, 36.8, 36.9, 36.8, 36.8, 36.9});
    std::vector<double> ended(14, 36.3);
    ended.insert(ended.end(), {36.7, 36.8, 36.9});
    const std::vector<CycleDays> cycles{cycleOf(45000, 28, ended), cycleOf(45028, 100, t)};
    const FileAnalysis result = analyseCycles(cycles, 45028 + 19);
    ASSERT_TRUE(result.cycles[1].shift);
    EXPECT_EQ(result.cycles[1].shift->firstHigherDay, 12);
    EXPECT_EQ(result.cycles[1].shift->daysAfterShift, 9); // days 12 to 20, not 89
    EXPECT_EQ(result.statistics.averageDaysAfterShift, 14.0);
}

} // namespace
