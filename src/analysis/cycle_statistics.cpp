#include "analysis/cycle_statistics.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace korimo::analysis {
namespace {

// numerator / denominator rounded half up (towards +infinity on a tie), denominator > 0. Done in
// integers so that 28.5 days is a tie and never 28.499999.
std::int64_t roundedHalfUp(std::int64_t numerator, std::int64_t denominator)
{
    const std::int64_t twice = 2 * numerator + denominator;
    const std::int64_t divisor = 2 * denominator;
    const std::int64_t quotient = twice / divisor;
    return twice % divisor < 0 ? quotient - 1 : quotient;
}

double expectedNextStart(std::span<const CycleSummary> cycles)
{
    std::vector<const CycleSummary*> byStart;
    byStart.reserve(cycles.size());
    for (const CycleSummary& c : cycles)
        byStart.push_back(&c);
    std::stable_sort(byStart.begin(), byStart.end(),
                     [](const CycleSummary* a, const CycleSummary* b) { return a->startDate < b->startDate; });
    const std::size_t recent = std::min(byStart.size(), kCyclesForNextStart);
    std::int64_t days = 0;
    for (auto it = byStart.end() - static_cast<std::ptrdiff_t>(recent); it != byStart.end(); ++it)
        days += (*it)->days;
    return byStart.back()->startDate
           + static_cast<double>(roundedHalfUp(days, static_cast<std::int64_t>(recent)));
}

} // namespace

CycleStatistics cycleStatistics(std::span<const CycleSummary> cycles)
{
    CycleStatistics s;
    s.count = static_cast<int>(cycles.size());
    if (cycles.empty())
        return s;

    std::int64_t days = 0;
    std::int64_t daysAfterShift = 0;
    int shortest = cycles.front().days;
    int longest = cycles.front().days;
    for (const CycleSummary& c : cycles) {
        days += c.days;
        shortest = std::min(shortest, c.days);
        longest = std::max(longest, c.days);
        if (c.daysAfterShift) {
            ++s.cyclesWithShift;
            daysAfterShift += *c.daysAfterShift;
        }
    }
    s.averageDays = static_cast<double>(days) / s.count;
    s.shortestDays = shortest;
    s.longestDays = longest;
    if (s.cyclesWithShift > 0)
        s.averageDaysAfterShift = static_cast<double>(daysAfterShift) / s.cyclesWithShift;
    s.expectedNextStart = expectedNextStart(cycles);
    return s;
}

FileAnalysis analyseCycles(std::span<const CycleDays> cycles)
{
    FileAnalysis result;
    result.cycles.reserve(cycles.size());
    std::vector<CycleSummary> summaries;
    summaries.reserve(cycles.size());
    for (const CycleDays& c : cycles) {
        result.cycles.push_back(findTemperatureShift(c));
        const std::optional<TemperatureShift>& shift = result.cycles.back().shift;
        summaries.push_back({c.startDate, c.days,
                             shift ? std::optional<int>(shift->daysAfterShift) : std::nullopt});
    }
    result.statistics = cycleStatistics(summaries);
    return result;
}

} // namespace korimo::analysis
