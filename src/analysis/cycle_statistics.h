#pragma once

#include "analysis/temperature_shift.h"

#include <optional>
#include <span>
#include <vector>

namespace korimo::analysis {

// What the statistics need of one cycle.
struct CycleSummary {
    double startDate = 0.0;              // 起始日期, days since 1899-12-30
    int days = 0;                        // 天数
    std::optional<int> daysAfterShift;   // when a shift was found
};

// The expected start of the next cycle comes from this many of the latest cycles: recent cycles
// say more about the next one than old ones.
inline constexpr std::size_t kCyclesForNextStart = 6;

// Statistics over the cycles of a file. Without any cycle, count is 0 and every optional is empty.
struct CycleStatistics {
    int count = 0;
    std::optional<double> averageDays;
    std::optional<int> shortestDays;
    std::optional<int> longestDays;
    int cyclesWithShift = 0;
    // Over the cycles with a shift only; empty when none has one.
    std::optional<double> averageDaysAfterShift;
    // The latest 起始日期 plus the average 天数 of the (at most) six latest cycles by 起始日期,
    // that average rounded half up to whole days. Cycles starting on the same date count in the
    // order given, a later one as the later cycle.
    std::optional<double> expectedNextStart;
};

CycleStatistics cycleStatistics(std::span<const CycleSummary> cycles);

// Every cycle of a file through the temperature rule, then the statistics over them.
struct FileAnalysis {
    std::vector<ShiftAnalysis> cycles; // one per cycle, in the order given
    CycleStatistics statistics;
};

FileAnalysis analyseCycles(std::span<const CycleDays> cycles);

} // namespace korimo::analysis
