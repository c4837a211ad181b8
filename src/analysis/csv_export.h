#pragma once

#include "analysis/cycle_records.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

class QWidget;

namespace korimo {

class Connection;

namespace platform {
class WorkSteps;
}

namespace analysis {

// The columns of the data, in order: the cycle's, then the day record's. A file of these ten
// columns holds everything "导入CSV" reads back.
QStringList csvColumns();

// The columns "导出CSV" adds after them: what the program finds in each cycle (findingColumns(),
// 升温日 to 提示), repeated on every line of the cycle as 起始日期, 天数 and 说明 are, so that a
// spreadsheet shows them beside the data. The import accepts a file with them and passes them
// over: they are worked out again from the data.
QStringList findingsCsvColumns();

// The whole file: the byte-order mark, the header, then one record per day record, cycles in the
// order given. A cycle without day records gets one record with the day columns empty. Dates are
// yyyy-MM-dd, temperatures as the records grid shows them, a missing value an empty field.
// `steps` hears of every cycle written, and can stop the work (platform::WorkCancelled).
QByteArray cyclesCsv(std::span<const CycleRecord> cycles, platform::WorkSteps* steps = nullptr);
// The same with the findings columns after the ten; `analysis` holds one entry per cycle.
QByteArray analysedCyclesCsv(std::span<const CycleRecord> cycles, const FileAnalysis& analysis,
                             platform::WorkSteps* steps = nullptr);

// The file name a save dialog returned, with ".csv" (or the given suffix) added when it has no
// such suffix yet; empty when the dialog was cancelled or the name is empty.
QString withSuffix(const std::optional<QString>& chosen, const QString& suffix);

// Writes an export into its file a piece at a time, `steps` hearing of each piece, so that the
// windows behind repaint while a large file goes to the disk.
void writeExport(QIODevice& file, const QByteArray& bytes, platform::WorkSteps* steps);

// Asks before a file the user picked is replaced: the save dialogs do not ask themselves.
// True when the target may be written.
bool mayWrite(QWidget* parent, const QString& target);

// "导出CSV": every cycle and day record of the connected file, with what the program finds in each
// cycle as of today, into a file the user chooses, written under a temporary name and renamed, so
// that a failed export leaves no half file.
// Reading only, so it works on the demonstration data too. Long work shows its progress and can
// be cancelled, which writes no file.
void exportCsvCommand(QWidget* parent, Connection& connection);

} // namespace analysis
} // namespace korimo
