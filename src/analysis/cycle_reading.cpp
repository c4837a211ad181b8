/*
 * Reads cycles from the Comment table and their day readings from the Heat table into CycleDays,
 * either all of them or the one with a given 编号. Both queries take the same condition and sort
 * order. A map from 编号 to a position in the result lets each Heat row be attached to its cycle in
 * one pass.
 */
#include "analysis/cycle_reading.h"

#include "data/query.h"

#include <QString>

#include <unordered_map>

namespace korimo::analysis {
namespace {

// Reads cycles and their days with the given condition on 编号 ("" for every cycle).
std::vector<CycleDays> read(Connection& connection, const QString& condition)
{
    Query cycles(connection);
    cycles.setSql(QStringLiteral("select 编号, 起始日期, 天数 from Comment") + condition
                  + QStringLiteral(" order by 编号"));
    cycles.open();
    std::vector<CycleDays> result;
    result.reserve(static_cast<std::size_t>(cycles.rowCount()));
    // Maps each cycle's 编号 to its index in `result`, so each day row finds its cycle without a
    // search.
    std::unordered_map<std::int64_t, std::size_t> byId;
    for (int row = 0; row < cycles.rowCount(); ++row) {
        CycleDays c;
        c.id = cycles.value(row, 0).toLongLong();
        c.startDate = cycles.value(row, 1).toDouble();
        c.days = cycles.value(row, 2).toInt();
        // emplace keeps the first index if two Comment rows share an 编号, so all day rows of that
        // 编号 go to the first of them.
        byId.emplace(c.id, result.size());
        result.push_back(std::move(c));
    }

    Query days(connection);
    days.setSql(QStringLiteral("select 编号, 序号, 日期, 体温 from Heat") + condition
                + QStringLiteral(" order by 编号, 序号"));
    days.open();
    for (int row = 0; row < days.rowCount(); ++row) {
        const auto owner = byId.find(days.value(row, 0).toLongLong());
        // A Heat row whose 编号 matches no Comment row read here is dropped.
        if (owner == byId.end())
            continue;
        result[owner->second].readings.push_back(
            {days.value(row, 1).toInt(), days.value(row, 2).toDouble(), days.value(row, 3).toDouble()});
    }
    return result;
}

} // namespace

std::vector<CycleDays> readCycles(Connection& connection)
{
    return read(connection, QString());
}

std::optional<CycleDays> readCycle(Connection& connection, std::int64_t id)
{
    // The id is an integer turned into digits, so the condition is always a plain numeric
    // comparison on 编号.
    std::vector<CycleDays> found = read(connection, QStringLiteral(" where 编号=") + QString::number(id));
    // Empty only when no Comment row has this 编号.
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

} // namespace korimo::analysis
