#pragma once

#include "analysis/cycle_records.h"
#include "analysis/cycle_statistics.h"

#include <QString>

#include <span>

class QIODevice;
class QWidget;

namespace korimo {

class Connection;

namespace analysis {

// A cycle's day records fill one page's table up to this many; a longer cycle continues its
// table on the next page.
inline constexpr int kReportRowsPerPage = 40;

// The analysis of one cycle in words: the first higher day, the coverline, the estimated
// ovulation and the days after the shift, or that no shift was found.
QString analysisLine(const ShiftAnalysis& analysis);
// The statistics over the file in words, one line each.
QStringList statisticsLines(const CycleStatistics& statistics);

// Writes the report for the doctor as a PDF: every cycle on a new A4 landscape page with its chart
// (drawn by the chart engine, with the coverline when a shift is found), its analysis, the
// statistics of the file and its day table. `analysis` holds one entry per cycle.
void writeReport(QIODevice& device, std::span<const CycleRecord> cycles, const FileAnalysis& analysis);

// "导出PDF": the report of every cycle of the connected file into a file the user chooses,
// written under a temporary name and renamed. Works on the demonstration data too.
void exportPdfCommand(QWidget* parent, Connection& connection);

} // namespace analysis
} // namespace korimo
