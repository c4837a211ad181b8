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
    // The latest cycle is still running: its planned 40 days are no length yet. It is counted and
    // its shift too, but the lengths and the next start come from the ended cycles: 28 and 30
    // days, so the next start is 29 days after the running cycle's start.
    {"ARunningCycleIsCountedButItsPlannedDaysAreNot",
     {{45000, 28, kNoShift}, {45028, 30, 16}, {45058, 40, 12, true}},
     {3, 29.0, 28, 30, 2, 14.0, 45087.0}},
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
