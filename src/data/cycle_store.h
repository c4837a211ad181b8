#pragma once

#include "core/cycle_length.h"
#include "data/statement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace korimo {

class Connection;

// One day record as it is stored: every column, a missing value kept apart from an empty one where
// the column can hold a number.
struct DayRecord {
    int day = 0;                       // 序号
    std::optional<double> date;        // 日期, days since 1899-12-30
    std::optional<double> temperature; // 体温 as stored, 0 and below included
    QString menstruation;              // 月经
    QString intercourse;               // 同房
    QString remark;                    // 备注
};

// One cycle, with its day records where they were asked for.
struct CycleRecord {
    std::int64_t id = 0;             // 编号
    std::optional<double> startDate; // 起始日期
    std::optional<int> days;         // 天数
    QString note;                    // 说明
    std::vector<DayRecord> records;  // in 序号 order
};

// The one way to the tables Comment and Heat. Only the main window's two grids read them otherwise,
// through their own queries (records/grid_statements.h), and store what is typed in them through
// those. Everything else goes through here: saving and deleting a cycle, a new cycle, today's cycle,
// the chart, the analysis, its export and import, the import of a restored file and the sample
// data. Each call reads or writes through statements of its own, so the grids' queries keep their
// rows and cursors. Every failure raises the engine's message. Writes that belong together go in
// one Transaction of the caller.
class CycleStore {
public:
    explicit CycleStore(Connection& connection) : connection_(connection) { }

    // Every cycle by 起始日期, oldest first (cycles of the same day in 编号 order, the order they
    // were made; a cycle without 起始日期 first), without its day records.
    std::vector<CycleRecord> cycles();
    int cycleCount();
    // Every day record, those of no cycle included.
    int dayCount();
    // Hands every day record with the 编号 of its cycle to `visit`, in 编号 then 序号 order, day
    // records of no cycle included. An exception of `visit` ends the reading.
    void forEachDay(const std::function<void(std::int64_t cycle, DayRecord&& day)>& visit);

    // The latest cycle by 起始日期 (of cycles of the same day, the one made last), without its day
    // records; none when no cycle has a 起始日期.
    std::optional<CycleRecord> latestCycle();
    // 起始日期 and 天数 of every cycle that has a 起始日期 and 1 to 100 days.
    std::vector<CycleLength> cycleLengths();
    // Every 起始日期 stored.
    std::vector<double> startDates();
    // The cycle's day records from day `from` on, in 序号 order; 日期 is not read.
    std::vector<DayRecord> daysFrom(std::int64_t cycle, int from);
    // Every day record of the cycle, in 序号 order.
    std::vector<DayRecord> daysOf(std::int64_t cycle);
    // The cycle that has a day record dated from `from` up to (not including) `to` among its days 1
    // to 天数; the latest by 起始日期 when several have one. 0 when none has.
    std::int64_t cycleHoldingDate(double from, double to);

    // Stores a new cycle with its day records and returns the 编号 the engine gave it (cycle.id is
    // not read). A missing value and an empty text are stored as null.
    std::int64_t addCycle(const CycleRecord& cycle);
    void setCycleLength(std::int64_t cycle, int days);
    // Gives the cycle exactly one day record for each of its days 1 to `days`, dated from `start`:
    // a day it has keeps what was entered on it and is dated again, a day it lacks is added with
    // the columns' defaults, and the day records past its length are deleted. What "保存周期" and
    // "新周期" both make of a cycle's days.
    void giveDays(std::int64_t cycle, double start, int days);
    // Stores 体温, 月经, 同房 and 备注 of the cycle's day day.day (an empty text and a missing
    // reading as null); its 日期 stays.
    void setDay(std::int64_t cycle, const DayRecord& day);
    // Deletes the cycle's day records after day `day`.
    void removeDaysAfter(std::int64_t cycle, int day);
    // Deletes every day record of the cycle.
    void removeDaysOf(std::int64_t cycle);

    // For bringing a file from outside in (data/import.h), which checks every value itself: the
    // rows of Comment or Heat as stored, the columns named in that order, in rowid order...
    Statement cycleRows(const QStringList& columns);
    Statement dayRows(const QStringList& columns);
    // ...a statement that adds a row of those columns, one `?` each...
    Statement cycleAdding(const QStringList& columns);
    Statement dayAdding(const QStringList& columns);
    // ...the rowid of the cycle with that 编号, and of that cycle's day `day` (0 for none)...
    qint64 cycleRowOf(const QVariant& cycle);
    qint64 dayRowOf(const QVariant& cycle, const QVariant& day);
    // ...the rowid and 编号 of the first day record of no cycle...
    std::optional<std::pair<qint64, qint64>> firstDayOfNoCycle();
    // ...the highest 编号 the engine has given out, as stored (none when it has given none or keeps
    // no count), and a raise of it to at least `highest`.
    std::optional<QVariant> highestIdGiven();
    void keepIdsGivenUpTo(qint64 highest);

private:
    Connection& connection_;
};

} // namespace korimo
