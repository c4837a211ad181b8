#pragma once

#include <optional>
#include <span>

namespace korimo::analysis {

// What the statistics need of one cycle.
struct CycleSummary {
    double startDate = 0.0;            // 起始日期, days since 1899-12-30
    int days = 0;                      // 天数
    std::optional<int> daysAfterShift; // when a shift was found
    bool running = false;              // its last day is today or later, or it has no 天数: no length yet
};

// Statistics over the cycles of a file. Without any cycle, count is 0 and every optional is empty.
// A running cycle is counted and its shift too, but its 天数 is no length yet and its high phase
// not over: the lengths, the next start and the high phase come from the ended cycles, and are
// empty without one.
struct CycleStatistics {
    int count = 0;
    std::optional<double> averageDays; // of the ended cycles
    std::optional<int> shortestDays;
    std::optional<int> longestDays;
    int cyclesWithShift = 0; // running ones included
    // Over the ended cycles with a shift only; empty when none has one.
    std::optional<double> averageDaysAfterShift;
    // The latest 起始日期 plus the expected length of a cycle: the average 天数 of the (at most)
    // six latest ended cycles by 起始日期, rounded half up to whole days (core/cycle_length.h).
    std::optional<double> expectedNextStart;
    // How many ended cycles have a shift, and their average high phase rounded half up to whole
    // days: what an estimate of the fertile window stands on (fertile_window.h).
    int endedCyclesWithShift = 0;
    std::optional<int> expectedDaysAfterShift = std::nullopt;
};

CycleStatistics cycleStatistics(std::span<const CycleSummary> cycles);

} // namespace korimo::analysis
