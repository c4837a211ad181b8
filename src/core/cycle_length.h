#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace korimo {

// The one rule for how long a cycle lasts, shared by the cycle statistics and the command that
// starts a new cycle, so that the expected length the user reads in the analysis is the one a new
// cycle gets. Dates are days since 1899-12-30; a time of day is ignored.

// A cycle has 1 to 100 days: the cycles grid stores no other length, and a longer cycle would
// draw a curve too dense to read. Day records are numbered within the same bounds.
inline constexpr int kShortestCycle = 1;
inline constexpr int kLongestCycle = 100;

// A cycle is running while its last day (起始日期 + 天数 − 1) is today or later: its 天数 is still a
// plan, not a length it had.
bool cycleIsRunning(double startDate, int days, double today);

// What the expected length needs of one ended cycle.
struct CycleLength {
    double startDate = 0.0; // 起始日期
    int days = 0;           // 天数
};

// Recent cycles say more about the next one than old ones.
inline constexpr std::size_t kCyclesForExpectedLength = 6;

// The average 天数 of the (at most) six latest cycles given, by 起始日期, rounded half up to whole
// days. Cycles starting on the same date count in the order given, a later one as the later
// cycle. Empty without cycles. The caller leaves out the running ones.
std::optional<int> expectedCycleLength(std::span<const CycleLength> endedCycles);

} // namespace korimo
