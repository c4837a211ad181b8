#include "records/new_cycle.h"

#include "core/cycle_length.h"
#include "data/connection.h"
#include "data/query.h"
#include "data/transaction.h"
#include "data/values.h"
#include "platform/dialogs.h"
#include "records/cycle_editing.h"
#include "records/record_editing.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace korimo::records {
namespace {

struct StoredCycle {
    qint64 id = 0;
    double start = 0.0; // 起始日期
    int days = 0;       // 天数
};

// What a user entered on one day: the values that are more than a fresh day record holds.
struct EnteredDay {
    int day = 0; // 序号 in the new cycle
    QVariant temperature;
    QVariant menstruation;
    QVariant intercourse;
    QVariant remark;
};

double wholeDay(double dateTime)
{
    return std::floor(dateTime);
}

// The latest cycle by 起始日期: the one a new cycle follows.
std::optional<StoredCycle> latestCycle(Connection& connection)
{
    Statement latest = connection.statement(QStringLiteral(
        "select 编号, 起始日期, 天数 from Comment where 起始日期 is not null order by 起始日期 desc, 编号 desc limit 1"));
    if (!latest.step())
        return std::nullopt;
    return StoredCycle{latest.integer(0), latest.real(1), static_cast<int>(latest.integer(2))};
}

// A flag column holds something entered unless it is the fresh "－" or empty.
QVariant enteredFlag(const Statement& row, int column)
{
    if (row.kind(column) == Statement::Kind::Null)
        return {};
    const QString flag = row.text(column);
    return flag.isEmpty() || flag == kNo ? QVariant() : QVariant(flag);
}

// The day records of the cycle from day `from` on that hold anything, numbered as days of a cycle
// starting on that day.
std::vector<EnteredDay> enteredDaysFrom(Connection& connection, qint64 id, int from)
{
    Statement days = connection.statement(QStringLiteral(
        "select 序号, 体温, 月经, 同房, 备注 from Heat where 编号=? and 序号>=? order by 序号"));
    days.bind(1, id).bind(2, from);
    std::vector<EnteredDay> entered;
    while (days.step()) {
        EnteredDay d;
        d.day = static_cast<int>(days.integer(0)) - from + 1;
        if (days.kind(1) != Statement::Kind::Null && days.real(1) != 0.0)
            d.temperature = days.real(1);
        d.menstruation = enteredFlag(days, 2);
        d.intercourse = enteredFlag(days, 3);
        if (days.kind(4) != Statement::Kind::Null && !days.text(4).isEmpty())
            d.remark = days.text(4);
        if (d.temperature.isValid() || d.menstruation.isValid() || d.intercourse.isValid() || d.remark.isValid())
            entered.push_back(d);
    }
    return entered;
}

// The expected length from the cycles that have ended by today.
int expectedLength(Connection& connection, double today)
{
    Statement cycles = connection.statement(QStringLiteral(
        "select 起始日期, 天数 from Comment where 起始日期 is not null and 天数 between 1 and 100"));
    std::vector<CycleLength> ended;
    while (cycles.step()) {
        const CycleLength c{cycles.real(0), static_cast<int>(cycles.integer(1))};
        if (!cycleIsRunning(c.startDate, c.days, today))
            ended.push_back(c);
    }
    return expectedCycleLength(ended).value_or(kDefaultCycleLength);
}

// The previous cycle ends the day before the new one; the day records that leave it go, and
// what was entered on them is handed back for the new cycle.
std::vector<EnteredDay> endPreviousCycle(Connection& connection, const StoredCycle& previous, int days)
{
    std::vector<EnteredDay> moved = enteredDaysFrom(connection, previous.id, days + 1);
    Statement length = connection.statement(QStringLiteral("update Comment set 天数=? where 编号=?"));
    length.bind(1, days).bind(2, previous.id);
    length.run();
    Statement trim = connection.statement(QStringLiteral("delete from Heat where 编号=? and 序号>?"));
    trim.bind(1, previous.id).bind(2, days);
    trim.run();
    return moved;
}

// The new cycle and one day record per day, as "保存周期" makes them, with what moved into it and
// the first day marked as a day of menstruation.
qint64 storeNewCycle(Connection& connection, double start, int days, const std::vector<EnteredDay>& moved)
{
    Statement cycle = connection.statement(QStringLiteral("insert into Comment (起始日期, 天数) values (?, ?)"));
    cycle.bind(1, start).bind(2, days);
    cycle.run();
    const qint64 id = connection.valueText(QStringLiteral("select last_insert_rowid()")).toLongLong();
    Statement day = connection.statement(QStringLiteral(
        "insert into Heat (编号, 序号, 日期, 体温, 月经, 同房, 备注) values (?, ?, ?, ?, ?, ?, ?)"));
    auto next = moved.begin();
    for (int d = 1; d <= days; ++d) {
        EnteredDay values;
        if (next != moved.end() && next->day == d)
            values = *next++;
        if (d == 1)
            values.menstruation = kYes;
        day.reset();
        day.bind(1, id).bind(2, d).bind(3, start + (d - 1));
        day.bind(4, values.temperature);
        day.bind(5, values.menstruation.isValid() ? values.menstruation : QVariant(kNo));
        day.bind(6, values.intercourse.isValid() ? values.intercourse : QVariant(kNo));
        day.bind(7, values.remark);
        day.run();
    }
    return id;
}

QString dayText(const QDate& day)
{
    return dateText(toDateTimeValue(day));
}

} // namespace

QString firstDayTooEarlyMessage(const QDate& previousStart)
{
    return QStringLiteral("新周期的第一天必须在上一周期的起始日期（%1）之后！").arg(dayText(previousStart));
}

QString newCycleMessage(const NewCycle& made)
{
    QString text = QStringLiteral("新周期从%1开始，共%2天。").arg(dayText(made.start)).arg(made.days);
    if (made.previousDays) {
        text += QStringLiteral("上一周期改为%1天").arg(*made.previousDays);
        if (made.movedDays > 0)
            text += QStringLiteral("，%1天的记录移入新周期").arg(made.movedDays);
        text += QStringLiteral("。");
    }
    return text;
}

std::optional<NewCycle> startNewCycle(QWidget* parent, const CycleContext& c, const QDate& firstDay,
                                      const QDate& today)
{
    platform::Dialogs& dialogs = platform::dialogs();
    if (firstDay > today) {
        dialogs.message(parent, kFirstDayInTheFuture);
        return std::nullopt;
    }
    const double start = toDateTimeValue(firstDay);
    const std::optional<StoredCycle> previous = latestCycle(c.connection);
    if (previous && start <= wholeDay(previous->start)) {
        dialogs.message(parent, firstDayTooEarlyMessage(toDate(previous->start)));
        return std::nullopt;
    }

    NewCycle made;
    made.start = firstDay;
    {
        Transaction transaction(c.connection);
        std::vector<EnteredDay> moved;
        if (previous && cycleIsRunning(previous->start, previous->days, start)) {
            const int days = static_cast<int>(start - wholeDay(previous->start));
            moved = endPreviousCycle(c.connection, *previous, days);
            made.previousDays = days;
            made.movedDays = static_cast<int>(moved.size());
        }
        // Nothing entered is ever lost: a day moved past the expected length lengthens the cycle.
        made.days = expectedLength(c.connection, toDateTimeValue(today));
        if (!moved.empty())
            made.days = std::max(made.days, moved.back().day);
        made.id = storeNewCycle(c.connection, start, made.days, moved);
        transaction.commit();
    }
    dialogs.message(parent, newCycleMessage(made));

    c.cycles.requery();
    c.cycles.locate(QStringLiteral("编号"), {made.id});
    c.selectCurrentCycle();
    if (c.records.isOpen())
        c.records.first();
    return made;
}

} // namespace korimo::records
