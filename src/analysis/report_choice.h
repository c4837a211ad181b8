#pragma once

#include "data/cycle_store.h"

#include <QDate>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace korimo {

class Connection;

namespace analysis {

// Which cycles a report holds: all of them, those chosen in the analysis window's table, or those
// whose 起始日期 falls in a period.
struct ReportCycles {
    enum class Scope { All, Selected, Period };
    Scope scope = Scope::All;
    std::vector<std::int64_t> ids = {}; // Selected: the 编号 of the cycles chosen
    QDate from = {};                    // Period: its first and last day, both included, in
    QDate to = {};                      // either order
};

// The cycles (indexes into `cycles`, in their order) a report of `which` holds. A cycle without a
// 起始日期 lies in no period.
std::vector<std::size_t> reportedCycles(std::span<const CycleRecord> cycles, const ReportCycles& which);

// Asks which cycles go into the report: all of them (proposed), the `selected` ones (编号, the rows
// chosen in the analysis window; offered only when there are some) or those whose 起始日期 lies in
// a period, proposed from the first to the last 起始日期 of the file. Nothing when she cancels.
std::optional<ReportCycles> askReportCycles(QWidget* parent, Connection& connection,
                                            std::span<const std::int64_t> selected);

// How many 起始日期 of the file a report of `which` holds.
int cyclesIn(Connection& connection, const ReportCycles& which);

} // namespace analysis
} // namespace korimo
