#pragma once

#include "core/cycle_length.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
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

// The tables Comment and Heat, for everything but the main window's four queries (whose statements
// the window's commands set themselves): the commands that start a new cycle and find today's, the
// analysis, its export and import, and the sample data. Each call reads or writes through statements
// of its own, so the main window's queries keep their rows and cursors. Every failure raises the
// engine's message. Writes that belong together go in one Transaction of the caller.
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
    // The cycle that has a day record dated from `from` up to (not including) `to` among its days 1
    // to 天数; the latest by 起始日期 when several have one. 0 when none has.
    std::int64_t cycleHoldingDate(double from, double to);

    // Stores a new cycle with its day records and returns the 编号 the engine gave it (cycle.id is
    // not read). A missing value and an empty text are stored as null.
    std::int64_t addCycle(const CycleRecord& cycle);
    void setCycleLength(std::int64_t cycle, int days);
    // Deletes the cycle's day records after day `day`.
    void removeDaysAfter(std::int64_t cycle, int day);

private:
    Connection& connection_;
};

} // namespace korimo
