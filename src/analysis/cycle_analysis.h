#pragma once

#include "analysis/cycle_figures.h"
#include "analysis/cycle_statistics.h"
#include "analysis/fertile_window.h"
#include "analysis/temperature_shift.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korimo::analysis {

// Everything the program finds in one cycle of a file: what the rule found (the base), where the
// cycle stands today, its fertile window and the figures a doctor reads. Plain values: the
// analysis window, the report, the CSV export, the chart and the main window's state line all
// read the same.
struct CycleAnalysis : ShiftAnalysis {
    std::int64_t id = 0;    // 编号, as given
    double startDate = 0.0; // 起始日期, as given
    int lastDay = 0;        // lastDayOf(cycle): 天数, or without one the last day that holds a record
    // Its last day is today or later, or it has no 天数 at all. Its shift's daysAfterShift then
    // counts up to today, and it stays out of the lengths and the average high phase.
    bool running = false;
    bool latest = false; // no cycle starts after it (of cycles on one day, the one given last)
    // The day of the cycle it is: today − 起始日期 + 1 while it runs, never past lastDay, 0 before
    // its first day; lastDay once it has ended.
    int today = 0;
    // The statistics' expected next start, for the latest cycle while it runs; an estimate.
    std::optional<double> expectedNextStart = std::nullopt;
    // Around the shift this cycle shows; without one, for the latest running cycle, predicted from
    // the ended cycles (fertile_window.h). Empty otherwise, `noFertileWindow` saying why.
    std::optional<FertileWindow> fertileWindow = std::nullopt;
    QString noFertileWindow = {};
    CycleFigures figures = {};
};

// Every cycle of a file through the temperature rule, then the statistics over them, then each
// cycle's fertile window and figures; `today` is in days since 1899-12-30.
struct FileAnalysis {
    std::vector<CycleAnalysis> cycles; // one per cycle, in the order given
    CycleStatistics statistics;
};

FileAnalysis analyseCycles(std::span<const CycleDays> cycles, double today);

// The cycle with this 编号 of an analysis; none when it holds no such cycle.
const CycleAnalysis* findCycle(const FileAnalysis& analysis, std::int64_t id);

} // namespace korimo::analysis
