/*
 * Builds the file's cycles as CycleRecords and turns them into the CycleDays that the temperature
 * rule reads. readCycleRecords takes the store's cycles in the store's order, then streams every
 * day record and attaches each one to its cycle by id, reporting progress once per record.
 * cycleDaysOf converts one cycle. analyseCycleRecords converts them all and runs analyseCycles
 * over the whole file.
 */
#include "analysis/cycle_records.h"

#include "core/disturbed_reading.h"
#include "platform/progress_window.h"

#include <unordered_map>

namespace korimo::analysis {

std::vector<CycleRecord> readCycleRecords(Connection& connection, platform::WorkSteps* steps)
{
    CycleStore store(connection);
    std::vector<CycleRecord> cycles = store.cycles();
    // Index by id into `cycles`; the vector is not resized after this, so the indexes stay valid
    // while days are appended.
    std::unordered_map<std::int64_t, std::size_t> byId;
    for (std::size_t i = 0; i < cycles.size(); ++i)
        byId.emplace(cycles[i].id, i);

    // The stage total is the store's day count, so progress runs from 1 up to that count.
    if (steps != nullptr)
        steps->stage(QStringLiteral("正在读取：已读%1条体温记录，共%2条"), store.dayCount());
    int read = 0;
    store.forEachDay([&](std::int64_t cycle, DayRecord&& day) {
        // Every record counts, even one of no cycle, so the count can reach dayCount; a stop
        // request ends the reading here with an exception.
        platform::stepOrStop(steps, ++read);
        const auto owner = byId.find(cycle);
        if (owner != byId.end())
            cycles[owner->second].records.push_back(std::move(day));
    });
    return cycles;
}

CycleDays cycleDaysOf(const CycleRecord& cycle)
{
    CycleDays c;
    c.id = cycle.id;
    c.startDate = cycle.startDate.value_or(0.0);
    c.days = cycle.days.value_or(0);
    c.readings.reserve(cycle.records.size());
    for (const DayRecord& d : cycle.records)
        c.readings.push_back(
            {d.day, d.temperature.value_or(0.0), isDisturbed(d.remark), d.intercourse == QStringLiteral("√")});
    return c;
}

FileAnalysis analyseCycleRecords(std::span<const CycleRecord> cycles, double today)
{
    std::vector<CycleDays> days;
    days.reserve(cycles.size());
    for (const CycleRecord& c : cycles)
        days.push_back(cycleDaysOf(c));
    return analyseCycles(days, today);
}

} // namespace korimo::analysis
