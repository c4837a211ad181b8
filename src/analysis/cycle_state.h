#pragma once

#include "analysis/cycle_analysis.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace korimo::analysis {

// Where a cycle stands and what its chart shows, for the main window, the chart and its description
// for a screen reader. The whole file is analysed, since the prediction and the notes depend on the
// other cycles:
//     const std::vector<CycleRecord> records = readCycleRecords(connection);
//     const FileAnalysis file = analyseCycleRecords(records, toDateTimeValue(platform::today()));
//     if (const CycleAnalysis* drawn = findCycle(file, id))
//         show(chartFindings(*drawn));

// What the chart of one cycle shows beside the curve when the analysis is shown. Days are 序号 of
// the cycle, the X of the chart; nothing here is drawn yet.
struct ChartFindings {
    // The coverline at its rounded value, with its label "覆盖线 36.40", and the first higher day.
    std::optional<double> coverline = std::nullopt;
    std::int64_t coverlineHundredths = 0;
    QString coverlineLabel = {};
    std::optional<int> firstHigherDay = std::nullopt;
    // The estimated ovulation day and the fertile window around it; `fertileWindow->predicted` tells
    // a window from the shift of this cycle apart from one predicted from her history. Both are
    // estimates: whatever shows them says "估计".
    std::optional<int> ovulationDay = std::nullopt;
    std::optional<FertileWindow> fertileWindow = std::nullopt;
    QString noFertileWindow = {}; // why there is no window, in plain words
    // The expected first day of the next cycle, counted on from this one's days (29 when cycles
    // of 28 days are expected; it may lie past the days drawn, or before today when the period is
    // late): for the latest cycle while it runs. An estimate.
    std::optional<int> expectedNextStartDay = std::nullopt;
    // The days whose reading is marked as disturbed and left out of the rule: drawn hollow.
    std::vector<int> disturbedDays = {};
    // The state line of the cycle, cycleStateLine().
    QString stateLine = {};
};

ChartFindings chartFindings(const CycleAnalysis& cycle);

// Where a cycle stands, in one line, its parts joined by " · ":
//   running, with a shift:  "第15天 · 第13天升温（覆盖线36.40）· 高温第3天 · 估计下次月经12月28日"
//   running, without one:   "第8天 · 尚未检出升温 · 易孕期(估计)12月10日至12月16日 · 估计下次月经12月28日"
//   ended:                  "已结束，共28天 · 第13天升温（覆盖线36.40）· 高温期16天"
//                           "已结束，共30天 · 未检出升温"
// The fertile window is named only when it is predicted (a window from a shift lies behind her);
// the expected next start only when known; the note of a possible pregnancy at the end when the
// figures give it. Every prediction says "估计".
QString cycleStateLine(const CycleAnalysis& cycle);

// "12月28日": a date in the state line, days since 1899-12-30.
QString monthDayText(double date);

} // namespace korimo::analysis
