#pragma once

#include "analysis/cycle_analysis.h"
#include "data/cycle_store.h"

#include <span>
#include <vector>

namespace korimo {

class Connection;

namespace platform {
class WorkSteps;
}

namespace analysis {

// Every cycle of the file by 起始日期, oldest first (cycles on the same day in 编号 order, the
// order they were made; a cycle without 起始日期 first), with its day records in 序号 order. Day
// records of no cycle are left out. The window, the report and the export all list cycles so.
// Reads through statements of its own, so the main window's queries keep their rows and cursors.
// `steps` hears of every day record read, and can stop the work (platform::WorkCancelled).
std::vector<CycleRecord> readCycleRecords(Connection& connection, platform::WorkSteps* steps = nullptr);

// The cycle as the temperature rule reads it: a missing reading or length reads as 0, a day whose
// 备注 carries the mark of core/disturbed_reading.h is disturbed, and 同房 "√" is intercourse.
CycleDays cycleDaysOf(const CycleRecord& cycle);

// analyseCycles over the cycles as read from the file; `today` in days since 1899-12-30.
FileAnalysis analyseCycleRecords(std::span<const CycleRecord> cycles, double today);

} // namespace analysis
} // namespace korimo
