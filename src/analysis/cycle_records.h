#pragma once

#include "analysis/temperature_shift.h"

#include <QString>

#include <optional>
#include <vector>

namespace korimo {

class Connection;

namespace platform {
class WorkSteps;
}

namespace analysis {

// One day record as it is stored, for the export and the report: every column, a missing value
// kept apart from an empty one where the column can hold a number.
struct DayRecord {
    int day = 0;                        // 序号
    std::optional<double> date;         // 日期, days since 1899-12-30
    std::optional<double> temperature;  // 体温 as stored, 0 and below included
    QString menstruation;               // 月经
    QString intercourse;                // 同房
    QString remark;                     // 备注
};

// One cycle with every one of its day records.
struct CycleRecord {
    std::int64_t id = 0;             // 编号
    std::optional<double> startDate; // 起始日期
    std::optional<int> days;         // 天数
    QString note;                    // 说明
    std::vector<DayRecord> records;  // in 序号 order
};

// Every cycle of the file by 起始日期, oldest first (cycles on the same day in 编号 order, the
// order they were made; a cycle without 起始日期 first), with its day records in 序号 order. Day
// records of no cycle are left out. The window, the report and the export all list cycles so.
// Reads through statements of its own, so the main window's queries keep their rows and cursors.
// `steps` hears of every day record read, and can stop the work (platform::WorkCancelled).
std::vector<CycleRecord> readCycleRecords(Connection& connection, platform::WorkSteps* steps = nullptr);

// How many cycles the file holds, without reading them.
int cycleCount(Connection& connection);

// The cycle as the temperature rule reads it: a missing reading or length reads as 0.
CycleDays cycleDaysOf(const CycleRecord& cycle);

} // namespace analysis
} // namespace korimo
