#pragma once

#include "analysis/csv.h"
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
    // How the file was read: a file read as GB18030 that was meant otherwise shows garbled text in
    // the reason, and the message says why.
    csv::Encoding encoding = csv::Encoding::Utf8;

    QString message() const;
};

// What the messages add for a file read as GB18030: "（文件按GB18030编码读取）"; nothing for UTF-8.
QString encodingNote(csv::Encoding encoding);

// A file read and checked: its cycles, how many lines of data it holds (the header and the empty
// lines at its end not counted) and how its bytes were read.
struct CsvContents {
    std::vector<CycleRecord> cycles;
    int lines = 0;
    csv::Encoding encoding = csv::Encoding::Utf8;
};

// Reads a file as "导出CSV" writes it, or as a spreadsheet saves it again: UTF-8, or GB18030 (GBK)
// where it is not UTF-8 (csv::parse); the header, then one line per day record, the findings
// columns after the ten (findingsCsvColumns) passed over when the file has them; empty lines at
// its end (blank fields only) passed over, and nowhere else. Lines with one 编号 form one cycle
// and agree on 起始日期, 天数 and 说明; a cycle without day records is one line with the day
// columns empty. Every line is checked: dates written year first as the records grid takes them
// (2024-01-05, 2024/1/5, 2024.1.5, 2024年1月5日: core/typed_text.h), whole numbers, 天数 from 1 to
// 100, 序号 from 1 to 天数 and once per cycle, flags "√" or "－", and a temperature by the records
// grid's rule (core/body_temperature.h): a plain decimal number, 0 or within a body range, and in
// the unit of the cycle's other readings. Numbers may have full-width digits, and a temperature
// "。" or a comma for its point, as the grid reads them. An empty field is a missing value; an
// empty 日期 is 起始日期 + 序号 - 1, as "保存周期" dates a day. Cycles come in the order of their
// first line, each with the 编号 of the file (the database gives new ones); day records in 序号
// order. Throws CsvLineError for the first line that is wrong; a reading in the other unit is
// found once the whole file is read, so any other fault is reported before it. `steps` hears of
// the lines read and can stop the work (platform::WorkCancelled).
CsvContents readCsvContents(const QByteArray& bytes, platform::WorkSteps* steps = nullptr);
// The cycles alone.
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

// What an import added and skipped.
QString importSummary(const ImportCount& count);
// The final message of an import: the summary, how many lines of the file were read and, for a
// file read as GB18030, that it was.
QString importResult(const ImportCount& count, const CsvContents& file);

// "导入CSV": refused on the demonstration data; otherwise the chosen file is read and checked as
// a whole, stored, `imported` runs (the main window reads its cycles again) and the result is
// shown (importResult). A wrong line is reported with its number and column, and nothing is stored. Long work
// shows its progress and can be cancelled, which stores nothing.
void importCsvCommand(QWidget* parent, Connection& connection, bool demonstration,
                      const std::function<void()>& imported);

} // namespace analysis
} // namespace korimo
