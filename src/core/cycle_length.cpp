/*
 * Decides whether a cycle is still running by comparing whole-day dates, and averages the lengths
 * of the latest ended cycles in integer arithmetic. expectedCycleLength sorts pointers to the
 * given cycles by start date, sums the days of the last six, and divides with roundedHalfUp.
 */
#include "core/cycle_length.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace korimo {
namespace {

// numerator / denominator rounded half up (towards +infinity on a tie), denominator > 0. Done in
// integers so that 28.5 days is a tie and never 28.499999.
std::int64_t roundedHalfUp(std::int64_t numerator, std::int64_t denominator)
{
    // Half the divisor is added before dividing: 171 days over 6 cycles gives twice = 348 and
    // divisor = 12, so the quotient is 29 and 28.5 rounds up.
    const std::int64_t twice = 2 * numerator + denominator;
    const std::int64_t divisor = 2 * denominator;
    const std::int64_t quotient = twice / divisor;
    // C++ division truncates toward zero, so a negative remainder means the quotient has to step
    // down to reach the floor.
    return twice % divisor < 0 ? quotient - 1 : quotient;
}

} // namespace

bool cycleIsRunning(double startDate, int days, double today)
{
    // Flooring both dates drops the time of day: a cycle starting on day 100 with 28 days runs
    // through day 127.
    return std::floor(startDate) + days - 1 >= std::floor(today);
}

std::optional<int> expectedCycleLength(std::span<const CycleLength> endedCycles)
{
    if (endedCycles.empty())
        return std::nullopt;
    std::vector<const CycleLength*> byStart;
    byStart.reserve(endedCycles.size());
    for (const CycleLength& c : endedCycles)
        byStart.push_back(&c);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](const CycleLength* a, const CycleLength* b) { return a->startDate < b->startDate; });
    const std::size_t recent = std::min(byStart.size(), kCyclesForExpectedLength);
    std::int64_t days = 0;
    for (auto it = byStart.end() - static_cast<std::ptrdiff_t>(recent); it != byStart.end(); ++it)
        days += (*it)->days;
    return static_cast<int>(roundedHalfUp(days, static_cast<std::int64_t>(recent)));
}

} // namespace korimo
