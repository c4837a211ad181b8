#pragma once

#include "analysis/cycle_records.h"
#include "analysis/cycle_statistics.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class QIODevice;
class QWidget;

namespace korimo {

class Connection;

namespace platform {
class WorkSteps;
}

namespace analysis {

// The analysis of one cycle in words: the first higher day, the coverline, the estimated
// ovulation and the days after the shift, or that no shift was found. Without a 起始日期
// (`dated` false) the calendar days are left out.
QString analysisLine(const ShiftAnalysis& analysis, bool dated = true);
// The same in two lines, as the report prints it: the first higher day and the coverline, then the
// estimated ovulation and the days after the shift.
QStringList analysisLines(const ShiftAnalysis& analysis, bool dated = true);
// Statistics in words, one line each; the expected next start only `withNextStart`.
QStringList statisticsLines(const CycleStatistics& statistics, bool withNextStart = true);

// Writes the report for the doctor as a PDF, of the `chosen` cycles (indexes into `cycles`, oldest
// first; everyCycle() for all of them) of a file whose every cycle `analysis` holds. Every page has a
// header (the title, the period from the first to the last 起始日期 of the chosen cycles, the day
// `madeOn` it was made) and the footer "第 n 页，共 N 页". The overview comes first
// (report_overview.h): the chosen cycles in one table, their statistics and a key to the charts,
// over as many pages as it needs. Then every cycle starts a new A4 landscape page with its chart
// (drawn by the chart engine with what the analysis finds, its values legible in black and white,
// the unit on its temperature axis), its analysis (the shift, what a doctor reads, the fertile
// window, the marked readings, the notes), the statistics of the file, its note, what the chart
// shows and how the shift is found, and its day table, whose rows grow to hold their remarks; the
// table goes on over further pages as needed. `steps` hears of every cycle laid out and then
// drawn; when it says stop, platform::WorkCancelled is thrown and the device has no whole report.
void writeReport(QIODevice& device, std::span<const CycleRecord> cycles, const FileAnalysis& analysis,
                 std::span<const std::size_t> chosen, const QDate& madeOn, platform::WorkSteps* steps = nullptr);
// 0, 1, …, count − 1.
std::vector<std::size_t> everyCycle(std::size_t count);

// "导出PDF": the report of the cycles she chooses of the connected file (askReportCycles in
// report_choice.h; `selected` are the 编号 of the rows chosen in the analysis window) into a file she
// chooses, written under a temporary name and renamed. Works on the demonstration data too. Long
// work shows its progress and can be cancelled, which writes no file.
void exportPdfCommand(QWidget* parent, Connection& connection, std::span<const std::int64_t> selected = {});

} // namespace analysis
} // namespace korimo
