#pragma once

#include "data/connection.h"
#include "data/statement.h"
#include "data/values.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

namespace korimo::testing {

// One day record of a fixture: 0 stands for a day without a reading (stored as null).
struct FixtureDay {
    double temperature = 0;
    bool menstruation = false;
    bool intercourse = false;
    QString remark;
};

// Stores a cycle and its day records as given (no day records for an empty list); returns its id.
inline qint64 storeFixtureCycle(Connection& conn, const QDate& start, int days, const QString& note,
                                const std::vector<FixtureDay>& records)
{
    Statement cycle = conn.statement(QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (?, ?, ?)"));
    cycle.bind(1, toDateTimeValue(start)).bind(2, days).bind(3, note.isEmpty() ? QVariant() : QVariant(note));
    cycle.run();
    const qint64 id = conn.valueText(QStringLiteral("select last_insert_rowid()")).toLongLong();
    Statement day = conn.statement(
        QStringLiteral("insert into Heat (编号, 序号, 日期, 体温, 月经, 同房, 备注) values (?, ?, ?, ?, ?, ?, ?)"));
    for (std::size_t k = 0; k < records.size(); ++k) {
        const FixtureDay& d = records[k];
        day.reset();
        day.bind(1, id).bind(2, static_cast<int>(k) + 1).bind(3, toDateTimeValue(start) + static_cast<double>(k));
        day.bind(4, d.temperature != 0 ? QVariant(d.temperature) : QVariant());
        day.bind(5, d.menstruation ? QStringLiteral("√") : QStringLiteral("－"));
        day.bind(6, d.intercourse ? QStringLiteral("√") : QStringLiteral("－"));
        day.bind(7, d.remark.isEmpty() ? QVariant() : QVariant(d.remark));
        day.run();
    }
    return id;
}

// 28 days: low readings to day 14, a clear rise from day 15 (coverline 36.40, confirmed on day
// 17), menstruation on days 1 to 5, intercourse on day 13, no reading on day 3.
inline std::vector<FixtureDay> risingCycle()
{
    const double t[] = {36.30, 36.20, 0,     36.30, 36.25, 36.30, 36.40, 36.35, 36.30, 36.25,
                        36.35, 36.30, 36.40, 36.35, 36.55, 36.60, 36.70, 36.65, 36.70, 36.75,
                        36.70, 36.65, 36.70, 36.75, 36.70, 36.65, 36.60, 36.50};
    std::vector<FixtureDay> days;
    for (int k = 0; k < 28; ++k)
        days.push_back({t[k], k < 5, k == 12, k == 1 ? QStringLiteral("腹痛") : QString()});
    return days;
}

// Readings that never rise: no shift.
inline std::vector<FixtureDay> flatCycle(int days)
{
    std::vector<FixtureDay> result(static_cast<std::size_t>(days));
    for (FixtureDay& d : result)
        d.temperature = 36.5;
    return result;
}

// Three cycles: one with a shift (and a note that needs quoting in a file), one without, and one
// without any day record.
inline void storeThreeCycles(Connection& conn)
{
    storeFixtureCycle(conn, QDate(2024, 1, 1), 28, QStringLiteral("复查,带\"引号\"\n第二行"), risingCycle());
    storeFixtureCycle(conn, QDate(2024, 1, 29), 30, QStringLiteral("平稳"), flatCycle(30));
    storeFixtureCycle(conn, QDate(2024, 2, 28), 3, QString(), {});
}

} // namespace korimo::testing
