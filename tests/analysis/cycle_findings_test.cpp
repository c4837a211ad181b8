// What the program finds in a cycle beyond the shift: the figures a doctor reads, the fertile
// window, where the cycle stands today and what its chart shows. Every expected value is worked out
// by hand in the comment beside it.
#include "analysis/cycle_analysis.h"
#include "analysis/cycle_state.h"
#include "analysis/findings_text.h"
#include "data/values.h"

#include <QDate>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace korimo;
using namespace korimo::analysis;

// `low` days at one reading, then `high` days at another; 天数 as given (0: the length of the
// list).
CycleDays twoPhases(int low, double lowReading, int high, double highReading, int days = 0, double start = 45000)
{
    CycleDays c;
    c.startDate = start;
    for (int d = 1; d <= low + high; ++d)
        c.readings.push_back({d, d <= low ? lowReading : highReading});
    c.days = days > 0 ? days : low + high;
    return c;
}

CycleDays readingsOf(const std::vector<double>& t, int days = 0)
{
    CycleDays c;
    c.startDate = 45000;
    for (std::size_t k = 0; k < t.size(); ++k)
        c.readings.push_back({static_cast<int>(k) + 1, t[k]});
    c.days = days > 0 ? days : static_cast<int>(t.size());
    return c;
}

struct FiguresCase {
    std::string name;
    CycleDays cycle;
    bool running;
    bool latest;
    Phases phases;
    std::optional<int> highPhaseDays;
    std::optional<std::int64_t> difference;
    QStringList notes;
};

void PrintTo(const FiguresCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kShort = QStringLiteral("高温期偏短");
const QString kPregnant = QStringLiteral("高温持续18天以上，可能怀孕，请验孕");
const QString kSmallC = QStringLiteral("高低温差小于0.3 °C");
const QString kSmallF = QStringLiteral("高低温差小于0.54 °F");

const FiguresCase kFigures[] = {
    // 14 days at 36.30, 14 at 36.70: the shift on day 15, 28 − 15 + 1 = 14 high days, 0.40 apart.
    {"Biphasic", twoPhases(14, 36.30, 14, 36.70), false, false, Phases::Biphasic, 14, 40, {}},
    // 28 flat readings of an ended cycle: no shift in at least 20 readings.
    {"Monophasic", readingsOf(std::vector<double>(28, 36.5)), false, false, Phases::Monophasic, {}, {}, {}},
    {"TwentyFlatReadingsAreEnough",
     readingsOf(std::vector<double>(20, 36.5)),
     false,
     false,
     Phases::Monophasic,
     {},
     {},
     {}},
    // 19 readings, or a cycle still running, cannot show that it has one phase.
    {"NineteenFlatReadingsSayNothing",
     readingsOf(std::vector<double>(19, 36.5)),
     false,
     false,
     Phases::Unknown,
     {},
     {},
     {}},
    {"ARunningFlatCycleSaysNothingYet",
     readingsOf(std::vector<double>(25, 36.5), 40),
     true,
     true,
     Phases::Unknown,
     {},
     {},
     {}},
    // 19 low days, 7 high ones: 26 − 20 + 1 = 7 high days, under 10; 36.60 − 36.30 = 0.30 is not
    // under 0.30.
    {"ShortHighPhase", twoPhases(19, 36.30, 7, 36.60), false, false, Phases::Biphasic, 7, 30, {kShort}},
    // The six before day 7 average (36.30 + 36.25 + 36.35 + 36.30 + 36.40 + 36.35) / 6 = 36.325;
    // days 7 to 9 average (36.55 + 36.60 + 36.70) / 3 = 36.61667: 0.29167, shown 0.29, under 0.30.
    // Only 3 high days, but the cycle runs: no high phase yet, so not short.
    {"SmallDifference",
     readingsOf({36.30, 36.25, 36.35, 36.30, 36.40, 36.35, 36.55, 36.60, 36.70}, 28),
     true,
     true,
     Phases::Biphasic,
     {},
     29,
     {kSmallC}},
    // In °F the line is 0.54: 98.00 − 97.50 = 0.50 is under it.
    {"SmallDifferenceInFahrenheit", twoPhases(14, 97.50, 14, 98.00), false, false, Phases::Biphasic, 14, 50, {kSmallF}},
    // The latest cycle, running: 12 low days, then high from day 13 to day 30, 18 days.
    {"EighteenDaysHigh", twoPhases(12, 36.30, 18, 36.70, 40), true, true, Phases::Biphasic, {}, 40, {kPregnant}},
    // The same with 17 high days, or with a cycle after it, says nothing of a pregnancy.
    {"SeventeenDaysHigh", twoPhases(12, 36.30, 17, 36.70, 40), true, true, Phases::Biphasic, {}, 40, {}},
    {"EighteenDaysHighWithACycleAfterIt", twoPhases(12, 36.30, 18, 36.70), false, false, Phases::Biphasic, 18, 40, {}},
    // Ended (天数 30), but no cycle came after it: the readings are still high.
    {"EighteenDaysHighInTheLatestEndedCycle",
     twoPhases(12, 36.30, 18, 36.70),
     false,
     true,
     Phases::Biphasic,
     18,
     40,
     {kPregnant}},
};

class CycleFiguresTable : public ::testing::TestWithParam<FiguresCase> { };

TEST_P(CycleFiguresTable, AreWhatTheDoctorWorksOut)
{
    const FiguresCase& c = GetParam();
    const CycleFigures f = cycleFigures(c.cycle, findTemperatureShift(c.cycle), c.running, c.latest);
    EXPECT_EQ(f.phases, c.phases);
    EXPECT_EQ(f.highPhaseDays, c.highPhaseDays);
    EXPECT_EQ(f.differenceHundredths, c.difference);
    EXPECT_EQ(f.notes, c.notes);
}

INSTANTIATE_TEST_SUITE_P(HandComputed, CycleFiguresTable, ::testing::ValuesIn(kFigures),
                         [](const ::testing::TestParamInfo<FiguresCase>& test) { return test.param.name; });

TEST(CycleFigures, AHighPhaseThatFellBackIsNoSignOfAPregnancy)
{
    // 18 days above the coverline, then the last reading falls to 36.30, the low phase's level.
    CycleDays c = twoPhases(12, 36.30, 18, 36.70, 40);
    c.readings.push_back({31, 36.30});
    const CycleFigures f = cycleFigures(c, findTemperatureShift(c), true, true);
    EXPECT_FALSE(f.highReadingDays);
    EXPECT_FALSE(f.notes.contains(kPregnant));
}

TEST(CycleFigures, AMarkedReadingIsNoPartOfEitherMean)
{
    // A fever of 37.90 on day 20 would lift the high phase's mean.
    CycleDays c = twoPhases(14, 36.30, 14, 36.70);
    c.readings[19].temperature = 37.90;
    c.readings[19].disturbed = true;
    EXPECT_EQ(cycleFigures(c, findTemperatureShift(c), false, false).differenceHundredths, 40);
}

// Three ended cycles of 28 days with the shift on day 15 (14 high days each), from 2024-08-10, then
// the latest from 2024-11-30 planned for 28 days: the next start is expected on 2024-12-28.
std::vector<CycleDays> historyAnd(const CycleDays& latest)
{
    std::vector<CycleDays> cycles;
    for (int i = 0; i < 3; ++i) {
        CycleDays c = twoPhases(14, 36.30, 14, 36.70, 0, toDateTimeValue(QDate(2024, 8, 10)) + 28 * i);
        c.id = i + 1;
        cycles.push_back(c);
    }
    cycles.push_back(latest);
    cycles.back().id = 4;
    return cycles;
}

const double kLatestStart = toDateTimeValue(QDate(2024, 11, 30));

double dayOfLatest(int day)
{
    return kLatestStart + day - 1;
}

CycleDays latestFlat(int records)
{
    CycleDays c = readingsOf(std::vector<double>(static_cast<std::size_t>(records), 36.3), 28);
    c.startDate = kLatestStart;
    return c;
}

// Twelve low readings peaking at 36.40, then 36.60, 36.70 and 36.70 on days 13 to 15: the shift on
// day 13, confirmed on day 15.
CycleDays latestRisingOnDay13()
{
    CycleDays c = readingsOf({36.4, 36.3, 36.2, 36.4, 36.3, 36.2, 36.3, 36.4, 36.3, 36.2, 36.3, 36.4, 36.6, 36.7, 36.7},
                             28);
    c.startDate = kLatestStart;
    return c;
}

TEST(FertileWindow, AroundTheShiftFiveDaysBeforeTheOvulationToOneAfter)
{
    // The shift on day 15: ovulation (estimated) on day 14, the window days 9 to 15. Intercourse on
    // days 8, 9, 13, 15 and 16: three of them inside.
    CycleDays c = twoPhases(14, 36.30, 14, 36.70);
    for (const int day : {8, 9, 13, 15, 16})
        c.readings[static_cast<std::size_t>(day) - 1].intercourse = true;
    const FileAnalysis a = analyseCycles(std::vector<CycleDays>{c}, 46000);
    ASSERT_TRUE(a.cycles[0].fertileWindow);
    const FertileWindow& w = *a.cycles[0].fertileWindow;
    EXPECT_FALSE(w.predicted);
    EXPECT_EQ(w.ovulationDay, 14);
    EXPECT_EQ(w.firstDay, 9);
    EXPECT_EQ(w.lastDay, 15);
    EXPECT_EQ(w.ovulationDate, 45013.0);
    EXPECT_EQ(w.firstDate, 45008.0);
    EXPECT_EQ(w.lastDate, 45014.0);
    EXPECT_EQ(w.intercourseDays, 3);
    EXPECT_EQ(intercourseInWindowText(a.cycles[0]), QStringLiteral("易孕期同房 3 次"));
    EXPECT_EQ(fertileWindowText(a.cycles[0]), QStringLiteral("第9至15天"));
}

TEST(FertileWindow, APredictionFromThreeEndedCyclesFallsWhereTheirsWere)
{
    // Expected next start 2024-12-28 (day 29), 14 high days before it: the rise is expected on day
    // 15 and the ovulation on day 14, as in every cycle before. Today is day 8.
    const FileAnalysis a = analyseCycles(historyAnd(latestFlat(8)), dayOfLatest(8));
    const CycleAnalysis& latest = a.cycles.back();
    ASSERT_TRUE(latest.fertileWindow) << latest.noFertileWindow.toStdString();
    EXPECT_TRUE(latest.fertileWindow->predicted);
    EXPECT_EQ(latest.fertileWindow->ovulationDay, 14);
    EXPECT_EQ(latest.fertileWindow->firstDay, 9);
    EXPECT_EQ(latest.fertileWindow->lastDay, 15);
    EXPECT_EQ(latest.fertileWindow->firstDate, dayOfLatest(9));
    EXPECT_EQ(fertileWindowText(latest), QStringLiteral("第9至15天（按以往周期估计）"));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(a.cycles[i].fertileWindow->firstDay, 9) << i;
}

TEST(FertileWindow, TheAverageHighPhaseIsRoundedHalfUp)
{
    // High phases of 14, 13 and 14 days: 13.67, rounded to 14. With 13, 13 and 14 (13.33) it is 13,
    // and the window comes a day later. Both with cycles of 28 days.
    for (const auto& [firstHigher, ovulation] :
         {std::pair{std::vector<int>{15, 16, 15}, 14}, std::pair{std::vector<int>{16, 16, 15}, 15}}) {
        std::vector<CycleDays> cycles = historyAnd(latestFlat(8));
        for (std::size_t i = 0; i < 3; ++i) {
            const double start = cycles[i].startDate;
            cycles[i] = twoPhases(firstHigher[i] - 1, 36.30, 29 - firstHigher[i], 36.70, 0, start);
        }
        const FileAnalysis a = analyseCycles(cycles, dayOfLatest(8));
        ASSERT_TRUE(a.cycles.back().fertileWindow);
        EXPECT_EQ(a.cycles.back().fertileWindow->ovulationDay, ovulation);
    }
}

TEST(FertileWindow, WithoutThreeEndedCyclesWithAShiftThereIsNoneAndItSaysWhy)
{
    std::vector<CycleDays> cycles = historyAnd(latestFlat(8));
    cycles.erase(cycles.begin());
    const FileAnalysis a = analyseCycles(cycles, dayOfLatest(8));
    EXPECT_FALSE(a.cycles.back().fertileWindow);
    EXPECT_EQ(a.cycles.back().noFertileWindow, QStringLiteral("需要至少三个已结束且检出升温的周期才能估计易孕期"));
    EXPECT_EQ(fertileWindowText(a.cycles.back()), a.cycles.back().noFertileWindow);
    EXPECT_EQ(findingCells(a.cycles.back(), [](double) { return QString(); })[7], QStringLiteral("—"));
}

TEST(FertileWindow, OnlyTheLatestRunningCycleIsPredictedAndAnEndedOneNeedsItsShift)
{
    // A cycle whose 天数 is empty stays running; it is not the latest here.
    std::vector<CycleDays> cycles = historyAnd(latestFlat(8));
    CycleDays open = readingsOf(std::vector<double>(10, 36.3), 0);
    open.days = 0;
    open.startDate = toDateTimeValue(QDate(2024, 1, 1));
    cycles.insert(cycles.begin(), open);
    CycleDays ended = readingsOf(std::vector<double>(28, 36.3));
    ended.startDate = toDateTimeValue(QDate(2024, 2, 1));
    cycles.insert(cycles.begin() + 1, ended);
    const FileAnalysis a = analyseCycles(cycles, dayOfLatest(8));
    EXPECT_TRUE(a.cycles[0].running);
    EXPECT_EQ(a.cycles[0].noFertileWindow, QStringLiteral("只估计最近一个周期的易孕期"));
    EXPECT_FALSE(a.cycles[1].running);
    EXPECT_EQ(a.cycles[1].noFertileWindow, QStringLiteral("未检出升温，无法确定易孕期"));
    EXPECT_TRUE(a.cycles.back().fertileWindow);
}

TEST(CycleState, ARunningCycleWithAShift)
{
    // Today is day 15: the shift on day 13, its third high day; the next start expected on
    // 2024-12-28.
    const FileAnalysis a = analyseCycles(historyAnd(latestRisingOnDay13()), dayOfLatest(15));
    const CycleAnalysis& latest = a.cycles.back();
    EXPECT_TRUE(latest.running);
    EXPECT_TRUE(latest.latest);
    EXPECT_EQ(latest.today, 15);
    EXPECT_EQ(cycleStateLine(latest),
              QStringLiteral("第15天 · 第13天升温（覆盖线36.40）· 高温第3天 · 估计下次月经12月28日"));

    const ChartFindings chart = chartFindings(latest);
    EXPECT_EQ(chart.coverline, 36.40);
    EXPECT_EQ(chart.coverlineHundredths, 3640);
    EXPECT_EQ(chart.coverlineLabel, QStringLiteral("覆盖线 36.40"));
    EXPECT_EQ(chart.firstHigherDay, 13);
    EXPECT_EQ(chart.ovulationDay, 12);
    ASSERT_TRUE(chart.fertileWindow);
    EXPECT_FALSE(chart.fertileWindow->predicted);
    EXPECT_EQ(chart.fertileWindow->firstDay, 7);
    EXPECT_EQ(chart.fertileWindow->lastDay, 13);
    EXPECT_EQ(chart.expectedNextStartDay, 29);
    EXPECT_EQ(chart.stateLine, cycleStateLine(latest));
}

TEST(CycleState, ARunningCycleWithoutAShiftShowsThePrediction)
{
    const FileAnalysis a = analyseCycles(historyAnd(latestFlat(8)), dayOfLatest(8));
    EXPECT_EQ(cycleStateLine(a.cycles.back()),
              QStringLiteral("第8天 · 尚未检出升温 · 易孕期(估计)12月8日至12月14日 · 估计下次月经12月28日"));
    const ChartFindings chart = chartFindings(a.cycles.back());
    EXPECT_FALSE(chart.coverline);
    EXPECT_FALSE(chart.firstHigherDay);
    EXPECT_EQ(chart.ovulationDay, 14);
    EXPECT_TRUE(chart.fertileWindow && chart.fertileWindow->predicted);
}

TEST(CycleState, WithoutAHistoryOnlyTheDayAndTheShift)
{
    CycleDays only = latestFlat(8);
    const FileAnalysis a = analyseCycles(std::vector<CycleDays>{only}, dayOfLatest(8));
    EXPECT_EQ(cycleStateLine(a.cycles[0]), QStringLiteral("第8天 · 尚未检出升温"));
    EXPECT_FALSE(chartFindings(a.cycles[0]).expectedNextStartDay);
    EXPECT_EQ(chartFindings(a.cycles[0]).noFertileWindow,
              QStringLiteral("需要至少三个已结束且检出升温的周期才能估计易孕期"));
}

TEST(CycleState, AnEndedCycle)
{
    const FileAnalysis a = analyseCycles(historyAnd(latestFlat(8)), dayOfLatest(8));
    EXPECT_EQ(cycleStateLine(a.cycles[0]), QStringLiteral("已结束，共28天 · 第15天升温（覆盖线36.30）· 高温期14天"));
    CycleDays flat = readingsOf(std::vector<double>(30, 36.5));
    EXPECT_EQ(cycleStateLine(analyseCycles(std::vector<CycleDays>{flat}, 46000).cycles[0]),
              QStringLiteral("已结束，共30天 · 未检出升温"));
}

TEST(CycleState, EighteenDaysHighAddsTheNote)
{
    // The latest cycle planned for 40 days: high from day 13, today its day 30.
    CycleDays c = twoPhases(12, 36.30, 18, 36.70, 40, kLatestStart);
    const FileAnalysis a = analyseCycles(std::vector<CycleDays>{c}, dayOfLatest(30));
    EXPECT_EQ(cycleStateLine(a.cycles[0]),
              QStringLiteral("第30天 · 第13天升温（覆盖线36.30）· 高温第18天 · 高温持续18天以上，可能怀孕，请验孕"));
}

TEST(CycleState, TodayIsCountedFromTheStartAndNeverPastTheDaysThereAre)
{
    // A cycle without 天数 whose records reach day 8, nine days after it started; and one that
    // starts tomorrow.
    CycleDays open = latestFlat(8);
    open.days = 0;
    EXPECT_EQ(analyseCycles(std::vector<CycleDays>{open}, dayOfLatest(10)).cycles[0].today, 8);
    EXPECT_EQ(analyseCycles(std::vector<CycleDays>{open}, dayOfLatest(5)).cycles[0].today, 5);
    EXPECT_EQ(analyseCycles(std::vector<CycleDays>{open}, dayOfLatest(0)).cycles[0].today, 0);
}

TEST(CycleState, MarkedDaysGoToTheChart)
{
    CycleDays c = latestRisingOnDay13();
    c.readings[4].disturbed = true;
    const FileAnalysis a = analyseCycles(std::vector<CycleDays>{c}, dayOfLatest(15));
    EXPECT_EQ(chartFindings(a.cycles[0]).disturbedDays, std::vector<int>{5});
    EXPECT_EQ(disturbedDaysText(a.cycles[0]), QStringLiteral("第5天"));
}

TEST(FindCycle, ByItsId)
{
    const FileAnalysis a = analyseCycles(historyAnd(latestFlat(8)), dayOfLatest(8));
    ASSERT_NE(findCycle(a, 4), nullptr);
    EXPECT_EQ(findCycle(a, 4), &a.cycles.back());
    EXPECT_EQ(findCycle(a, 99), nullptr);
}

} // namespace
