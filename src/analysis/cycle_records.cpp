#include "analysis/cycle_records.h"

#include "data/connection.h"
#include "data/statement.h"
#include "platform/progress_window.h"

#include <unordered_map>

namespace korimo::analysis {
namespace {

std::optional<double> realOrNone(const Statement& row, int column)
{
    if (row.kind(column) == Statement::Kind::Null)
        return std::nullopt;
    return row.real(column);
}

} // namespace

std::vector<CycleRecord> readCycleRecords(Connection& connection, platform::WorkSteps* steps)
{
    std::vector<CycleRecord> cycles;
    std::unordered_map<std::int64_t, std::size_t> byId;
    Statement comment = connection.statement(
        QStringLiteral("select 编号, 起始日期, 天数, 说明 from Comment order by 起始日期, 编号"));
    while (comment.step()) {
        CycleRecord c;
        c.id = comment.integer(0);
        c.startDate = realOrNone(comment, 1);
        if (comment.kind(2) != Statement::Kind::Null)
            c.days = static_cast<int>(comment.integer(2));
        c.note = comment.text(3);
        byId.emplace(c.id, cycles.size());
        cycles.push_back(std::move(c));
    }

    if (steps != nullptr)
        steps->stage(QStringLiteral("正在读取：已读%1条体温记录，共%2条"),
                     connection.valueText(QStringLiteral("select count(*) from Heat")).toInt());
    Statement heat = connection.statement(QStringLiteral(
        "select 编号, 序号, 日期, 体温, 月经, 同房, 备注 from Heat order by 编号, 序号"));
    for (int read = 1; heat.step(); ++read) {
        platform::stepOrStop(steps, read);
        const auto owner = byId.find(heat.integer(0));
        if (owner == byId.end())
            continue;
        DayRecord d;
        d.day = static_cast<int>(heat.integer(1));
        d.date = realOrNone(heat, 2);
        d.temperature = realOrNone(heat, 3);
        d.menstruation = heat.text(4);
        d.intercourse = heat.text(5);
        d.remark = heat.text(6);
        cycles[owner->second].records.push_back(std::move(d));
    }
    return cycles;
}

int cycleCount(Connection& connection)
{
    return connection.valueText(QStringLiteral("select count(*) from Comment")).toInt();
}

CycleDays cycleDaysOf(const CycleRecord& cycle)
{
    CycleDays c;
    c.id = cycle.id;
    c.startDate = cycle.startDate.value_or(0.0);
    c.days = cycle.days.value_or(0);
    c.readings.reserve(cycle.records.size());
    for (const DayRecord& d : cycle.records)
        c.readings.push_back({d.day, d.temperature.value_or(0.0)});
    return c;
}

} // namespace korimo::analysis
