/*
 * Runs each cycle of a file through the temperature-shift rule, builds the statistics from all of
 * them, and only then gives each cycle its fertile window and figures. That order matters because
 * the predicted window reads those statistics, and the figures read the running and latest flags
 * set along the way. The results keep the input order, so entry i of the analysis belongs to cycle
 * i.
 */
#include "analysis/cycle_analysis.h"

#include "core/cycle_length.h"

#include <algorithm>
#include <cmath>

namespace korimo::analysis {
namespace {

// The cycle no other starts after; of cycles on the same day the one given last, as the expected
// length counts them.
std::optional<std::size_t> latestOf(std::span<const CycleDays> cycles)
{
    std::optional<std::size_t> latest;
    for (std::size_t i = 0; i < cycles.size(); ++i)
        if (!latest || cycles[i].startDate >= cycles[*latest].startDate)
            latest = i;
    return latest;
}

int dayOfToday(const CycleDays& cycle, int lastDay, double today)
{
    // Both sides are cut to whole days, so a time of day counts for nothing: today 45000.7 and
    // start 44990 give day 11. Before the start the value is negative and clamps to 0.
    const auto day = static_cast<int>(std::floor(today) - std::floor(cycle.startDate)) + 1;
    return std::clamp(day, 0, lastDay);
}

CycleAnalysis analysed(const CycleDays& cycle, double today)
{
    CycleAnalysis a;
    static_cast<ShiftAnalysis&>(a) = findTemperatureShift(cycle);
    a.id = cycle.id;
    a.startDate = cycle.startDate;
    a.lastDay = lastDayOf(cycle);
    // A cycle with no 天数 (days of 0 or less) counts as running whatever today is.
    a.running = cycle.days <= 0 || cycleIsRunning(cycle.startDate, cycle.days, today);
    a.today = a.running ? dayOfToday(cycle, a.lastDay, today) : a.lastDay;
    // Her high phase so far; readings typed ahead of today still count up to the one that
    // confirmed the shift.
    if (a.running && a.shift)
        a.shift->daysAfterShift = std::max(a.today, a.shift->confirmingDay) - a.shift->firstHigherDay + 1;
    return a;
}

void findWindow(CycleAnalysis& a, const CycleDays& cycle, const CycleStatistics& statistics)
{
    // The cases are tried in order. A found shift gives the confirmed window. An ended cycle
    // without a shift gets no window. Only the latest running cycle is predicted, and the
    // prediction may still come back empty, with its reason in missing.
    if (a.shift) {
        a.fertileWindow = confirmedFertileWindow(cycle, *a.shift);
        return;
    }
    if (!a.running) {
        a.noFertileWindow = noShiftNoWindow();
        return;
    }
    if (!a.latest) {
        a.noFertileWindow = onlyTheLatestIsPredicted();
        return;
    }
    FertileWindowFinding predicted = predictedFertileWindow(cycle, statistics);
    a.fertileWindow = predicted.window;
    a.noFertileWindow = predicted.missing;
}

} // namespace

FileAnalysis analyseCycles(std::span<const CycleDays> cycles, double today)
{
    FileAnalysis result;
    result.cycles.reserve(cycles.size());
    std::vector<CycleSummary> summaries;
    summaries.reserve(cycles.size());
    for (const CycleDays& c : cycles) {
        const CycleAnalysis& a = result.cycles.emplace_back(analysed(c, today));
        summaries.push_back(
            {c.startDate, c.days, a.shift ? std::optional<int>(a.shift->daysAfterShift) : std::nullopt, a.running});
    }
    result.statistics = cycleStatistics(summaries);

    const std::optional<std::size_t> latest = latestOf(cycles);
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        CycleAnalysis& a = result.cycles[i];
        // When latest is empty, the comparison is false for every index, so no cycle is marked
        // latest.
        a.latest = latest == i;
        if (a.latest && a.running)
            a.expectedNextStart = result.statistics.expectedNextStart;
        findWindow(a, cycles[i], result.statistics);
        a.figures = cycleFigures(cycles[i], a, a.running, a.latest);
    }
    return result;
}

const CycleAnalysis* findCycle(const FileAnalysis& analysis, std::int64_t id)
{
    const auto it = std::find_if(analysis.cycles.begin(), analysis.cycles.end(),
                                 [id](const CycleAnalysis& c) { return c.id == id; });
    return it == analysis.cycles.end() ? nullptr : &*it;
}

} // namespace korimo::analysis
