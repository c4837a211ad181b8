/*
 * Builds the cycle commands' setting without a window, over a temporary database. The constructor
 * points the shared connection at that database and calls reopen. addCycle also calls reopen after
 * storing, so the cycles query starts from its first row and the records query follows that row's
 * cycle. context passes both queries to the commands, with callbacks that count selections and
 * collect deleted ids. storedDays reads day rows through a connection of its own, so it shows what
 * is stored rather than what the grids' queries hold.
 */
#include "cycle_database.h"

#include "data/connection_string.h"
#include "data/values.h"

namespace korimo::testing {

CycleDatabase::CycleDatabase() : cycles(connection), records(connection)
{
    connection.setConnectionString(database.connectionString());
    reopen();
}

qint64 CycleDatabase::addCycle(const QDate& start, int days, const QString& note, const std::vector<TestDay>& values)
{
    const qint64 id = storeCycle(connection, start, days, note, values);
    reopen();
    return id;
}

void CycleDatabase::reopen()
{
    cycles.close();
    cycles.setSql(QStringLiteral("select * from Comment"));
    cycles.open();
    records.close();
    const qint64 id = records::currentCycleId(cycles);
    // Id 0 means there is no current cycle, as on an empty list, and records is then left closed.
    if (id != 0) {
        records.setSql(QStringLiteral("select * from Heat where 编号=%1 order by 序号").arg(id));
        records.open();
    }
}

records::CycleContext CycleDatabase::context()
{
    return {connection, cycles, records, [this] { ++selections; }, [this](qint64 id) { deleted.push_back(id); }};
}

std::vector<StoredDay> CycleDatabase::storedDays(qint64 id) const
{
    Connection own;
    own.setConnectionString(BuildConnectionString(database.path()));
    Query q(own);
    q.setSql(QStringLiteral("select * from Heat where 编号=%1 order by 序号").arg(id));
    q.open();
    std::vector<StoredDay> days;
    q.first();
    for (int row = 0; row < q.recordCount(); ++row, q.next()) {
        const Field temperature = q.fieldByName(QStringLiteral("体温"));
        days.push_back({static_cast<int>(q.fieldByName(QStringLiteral("序号")).asInteger()),
                        toDate(q.fieldByName(QStringLiteral("日期")).asDateTime()),
                        temperature.isNull() ? std::nullopt : std::optional(temperature.asFloat()),
                        q.fieldByName(QStringLiteral("月经")).asText(), q.fieldByName(QStringLiteral("同房")).asText(),
                        q.fieldByName(QStringLiteral("备注")).asText()});
    }
    return days;
}

} // namespace korimo::testing
