#pragma once

#include "analysis/cycle_records.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <span>
#include <vector>

class QWidget;

namespace korimo {

class Connection;

namespace platform {
class WorkSteps;
}

namespace analysis {

// A line of an imported file that cannot be taken, and why: nothing of the file is stored then.
struct CsvLineError {
    int line = 0;   // 1 for the file's first line
    QString column; // the column's name, empty when the line as a whole is wrong
    QString reason;

    QString message() const;
};

// Reads a file as "导出CSV" writes it: the header, then one line per day record, the findings
// columns after the ten (findingsCsvColumns) passed over when the file has them. Lines with one
// 编号 form one cycle and agree on 起始日期, 天数 and 说明; a cycle without day records is one
// line with the day columns empty. Every line is checked: dates (yyyy-MM-dd, or with "/" and
// without leading zeros, as spreadsheets save them), whole numbers, 天数 from 1 to 100, 序号
// from 1 to 天数 and once per cycle, flags "√" or "－", and a temperature by the records grid's
// rule (core/body_temperature.h): a plain decimal number, 0 or within a body range, and in the
// unit of the cycle's other readings. An empty field is a missing value; an empty 日期 is
// 起始日期 + 序号 - 1, as "保存周期" dates a day. Cycles come in the order of their first line,
// each with the 编号 of the file (the database gives new ones); day records in 序号 order. Throws
// CsvLineError for the first line that is wrong; a reading in the other unit is found once the
// whole file is read, so any other fault is reported before it. `steps` hears of the lines read
// and can stop the work (platform::WorkCancelled).
std::vector<CycleRecord> readCyclesCsv(const QByteArray& bytes, platform::WorkSteps* steps = nullptr);

struct ImportCount {
    int cyclesAdded = 0;
    int daysAdded = 0;
    int cyclesSkipped = 0; // their 起始日期 was taken already
};

// Stores the cycles with new ids, all of them or (on an error, which is passed on) none, in one
// transaction. A cycle whose 起始日期 a stored cycle, or one stored before it here, already has is
// skipped: importing the same file twice adds nothing the second time. `steps` hears of every
// cycle stored; when it stops the work, nothing is stored and platform::WorkCancelled is passed on.
ImportCount storeCycles(Connection& connection, std::span<const CycleRecord> cycles,
                        platform::WorkSteps* steps = nullptr);

// The final message of an import.
QString importSummary(const ImportCount& count);

// "导入CSV": refused on the demonstration data; otherwise the chosen file is read and checked as
// a whole, stored, `imported` runs (the main window reads its cycles again) and the counts are
// shown. A wrong line is reported with its number and column, and nothing is stored. Long work
// shows its progress and can be cancelled, which stores nothing.
void importCsvCommand(QWidget* parent, Connection& connection, bool demonstration,
                      const std::function<void()>& imported);

} // namespace analysis
} // namespace korimo
