#pragma once

#include "analysis/cycle_analysis.h"
#include "analysis/report_layout.h"
#include "data/cycle_store.h"

#include <QString>
#include <QStringList>

#include <span>

namespace korimo::analysis {

// The page that opens the report: every cycle of the report in one table, the statistics of those
// cycles and a key to the charts.

// The overview table's columns: 起始日期, 天数, 升温日, 覆盖线, 排卵日(估计), 高温期天数, 温差, 双相,
// 易孕期同房, 提示.
QStringList overviewColumns();

// A cycle's row, its cells as the analysis window shows them (findings_text.h); 提示 holds the
// notes and the days whose reading is marked (不计体温第13天).
QStringList overviewRow(const CycleRecord& cycle, const CycleAnalysis& analysis);

// The statistics of the cycles in the report (indexes into the file's cycles), worked out as those
// of the file are. The expected next start is the file's, and only when the report holds the
// latest cycle of the file: a start expected after an older cycle is long past.
CycleStatistics reportStatistics(const FileAnalysis& analysis, std::span<const std::size_t> chosen);

// What the charts show, in words, for the overview and each cycle's page.
QString chartLegend();
// How the temperature rule finds a shift.
QString methodText();

// The overview of the chosen cycles (indexes into `cycles`, oldest first) of a file.
OverviewLayout overviewLayout(std::span<const CycleRecord> cycles, const FileAnalysis& analysis,
                              std::span<const std::size_t> chosen);

} // namespace korimo::analysis
