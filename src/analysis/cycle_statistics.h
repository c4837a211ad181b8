#pragma once

#include "analysis/temperature_shift.h"

#include <optional>
#include <span>
#include <vector>

namespace korimo::analysis {

// What the statistics need of one cycle.
struct CycleSummary {
    double startDate = 0.0;            // 起始日期, days since 1899-12-30
    int days = 0;                      // 天数
    std::optional<int> daysAfterShift; // when a shift was found
    bool running = false;              // its last day is today or later: 天数 is still a plan
};

// Statistics over the cycles of a file. Without any cycle, count is 0 and every optional is empty.
// A running cycle is counted and its shift too, but its 天数 is no length yet: the lengths and the
// next start come from the ended cycles, and are empty without one.
struct CycleStatistics {
    int count = 0;
    std::optional<double> averageDays; // of the ended cycles
    std::optional<int> shortestDays;
    std::optional<int> longestDays;
    int cyclesWithShift = 0;
    // Over the cycles with a shift only; empty when none has one.
    std::optional<double> averageDaysAfterShift;
    // The latest 起始日期 plus the expected length of a cycle: the average 天数 of the (at most)
    // six latest ended cycles by 起始日期, rounded half up to whole days (core/cycle_length.h).
    std::optional<double> expectedNextStart;
};

CycleStatistics cycleStatistics(std::span<const CycleSummary> cycles);

// Every cycle of a file through the temperature rule, then the statistics over them; a cycle whose
// last day is today (days since 1899-12-30) or later is running.
struct FileAnalysis {
    std::vector<ShiftAnalysis> cycles; // one per cycle, in the order given
    CycleStatistics statistics;
};

FileAnalysis analyseCycles(std::span<const CycleDays> cycles, double today);

} // namespace korimo::analysis
