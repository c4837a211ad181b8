#include "analysis/cycle_statistics.h"

#include "core/cycle_length.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace korimo::analysis {
namespace {

// The latest 起始日期 of all, running cycles included, plus the expected length of the ended ones.
std::optional<double> expectedNextStart(std::span<const CycleSummary> cycles, std::span<const CycleLength> ended)
{
    const std::optional<int> length = expectedCycleLength(ended);
    if (!length)
        return std::nullopt;
    double latest = cycles.front().startDate;
    for (const CycleSummary& c : cycles)
        latest = std::max(latest, c.startDate);
    return latest + *length;
}

} // namespace

CycleStatistics cycleStatistics(std::span<const CycleSummary> cycles)
{
    CycleStatistics s;
    s.count = static_cast<int>(cycles.size());
    if (cycles.empty())
        return s;

    // A running cycle's 天数 is a plan and its high phase goes on: only ended cycles tell how long
    // cycles and their high phases are.
    std::vector<CycleLength> ended;
    std::int64_t daysAfterShift = 0;
    for (const CycleSummary& c : cycles) {
        if (!c.running)
            ended.push_back({c.startDate, c.days});
        if (!c.daysAfterShift)
            continue;
        ++s.cyclesWithShift;
        if (!c.running) {
            ++s.endedCyclesWithShift;
            daysAfterShift += *c.daysAfterShift;
        }
    }
    if (!ended.empty()) {
        std::int64_t days = 0;
        int shortest = ended.front().days;
        int longest = ended.front().days;
        for (const CycleLength& c : ended) {
            days += c.days;
            shortest = std::min(shortest, c.days);
            longest = std::max(longest, c.days);
        }
        s.averageDays = static_cast<double>(days) / static_cast<double>(ended.size());
        s.shortestDays = shortest;
        s.longestDays = longest;
    }
    if (s.endedCyclesWithShift > 0) {
        const std::int64_t n = s.endedCyclesWithShift;
        s.averageDaysAfterShift = static_cast<double>(daysAfterShift) / static_cast<double>(n);
        // Half up in whole numbers, so that 13.5 days is a tie and never 13.4999.
        s.expectedDaysAfterShift = static_cast<int>((2 * daysAfterShift + n) / (2 * n));
    }
    s.expectedNextStart = expectedNextStart(cycles, ended);
    return s;
}

} // namespace korimo::analysis
