#include "records/new_cycle.h"

#include "core/cycle_length.h"
#include "data/cycle_store.h"
#include "data/query.h"
#include "data/transaction.h"
#include "data/values.h"
#include "platform/dialogs.h"
#include "records/cycle_editing.h"
#include "records/record_editing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace korimo::records {
namespace {

double wholeDay(double dateTime)
{
    return std::floor(dateTime);
}

// A flag holds something entered unless it is the fresh "－" or empty.
bool flagEntered(const QString& flag)
{
    return !flag.isEmpty() && flag != kNo;
}

// The day records of the cycle from day `from` on that hold anything (a reading, a flag other than
// "－", a remark), numbered as days of a cycle starting on that day, with only what was entered.
std::vector<DayRecord> enteredDaysFrom(CycleStore& store, qint64 id, int from)
{
    std::vector<DayRecord> entered;
    for (DayRecord& d : store.daysFrom(id, from)) {
        d.day = d.day - from + 1;
        if (d.temperature == 0.0)
            d.temperature.reset();
        if (!flagEntered(d.menstruation))
            d.menstruation.clear();
        if (!flagEntered(d.intercourse))
            d.intercourse.clear();
        if (d.temperature || !d.menstruation.isEmpty() || !d.intercourse.isEmpty() || !d.remark.isEmpty())
            entered.push_back(std::move(d));
    }
    return entered;
}

// The expected length from the cycles that have ended by today.
int expectedLength(CycleStore& store, double today)
{
    std::vector<CycleLength> ended;
    for (const CycleLength& c : store.cycleLengths())
        if (!cycleIsRunning(c.startDate, c.days, today))
            ended.push_back(c);
    return expectedCycleLength(ended).value_or(kDefaultCycleLength);
}

// The previous cycle ends the day before the new one; the day records that leave it go, and
// what was entered on them is handed back for the new cycle.
std::vector<DayRecord> endPreviousCycle(CycleStore& store, qint64 previous, int days)
{
    std::vector<DayRecord> moved = enteredDaysFrom(store, previous, days + 1);
    store.setCycleLength(previous, days);
    store.removeDaysAfter(previous, days);
    return moved;
}

// The new cycle and one day record per day, as "保存周期" makes them, with what moved into it and
// the first day marked as a day of menstruation.
qint64 storeNewCycle(CycleStore& store, double start, int days, const std::vector<DayRecord>& moved)
{
    CycleRecord cycle;
    cycle.startDate = start;
    cycle.days = days;
    const qint64 id = store.addCycle(cycle);
    store.giveDays(id, start, days);
    auto next = moved.begin();
    for (int d = 1; d <= days; ++d) {
        DayRecord values;
        if (next != moved.end() && next->day == d)
            values = *next++;
        else if (d != 1)
            continue; // a fresh day as "保存周期" made it
        values.day = d;
        if (d == 1)
            values.menstruation = kYes;
        if (values.menstruation.isEmpty())
            values.menstruation = kNo;
        if (values.intercourse.isEmpty())
            values.intercourse = kNo;
        store.setDay(id, values);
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

std::optional<NewCycle> startNewCycle(QWidget* parent, const CycleContext& c, const QDate& firstDay, const QDate& today)
{
    platform::Dialogs& dialogs = platform::dialogs();
    if (firstDay > today) {
        dialogs.message(parent, kFirstDayInTheFuture);
        return std::nullopt;
    }
    const double start = toDateTimeValue(firstDay);
    CycleStore store(c.connection);
    const std::optional<CycleRecord> previous = store.latestCycle();
    // Only cycles with a 起始日期 are latest.
    const double previousStart = previous ? wholeDay(previous->startDate.value_or(0.0)) : 0.0;
    if (previous && start <= previousStart) {
        dialogs.message(parent, firstDayTooEarlyMessage(toDate(*previous->startDate)));
        return std::nullopt;
    }

    NewCycle made;
    made.start = firstDay;
    {
        Transaction transaction(c.connection);
        std::vector<DayRecord> moved;
        if (previous && cycleIsRunning(*previous->startDate, previous->days.value_or(0), start)) {
            const int days = static_cast<int>(start - previousStart);
            moved = endPreviousCycle(store, previous->id, days);
            made.previousDays = days;
            made.movedDays = static_cast<int>(moved.size());
        }
        // Nothing entered is ever lost: a day moved past the expected length lengthens the cycle.
        made.days = expectedLength(store, toDateTimeValue(today));
        if (!moved.empty())
            made.days = std::max(made.days, moved.back().day);
        made.id = storeNewCycle(store, start, made.days, moved);
        transaction.commit();
    }
    c.cycles.requery();
    c.cycles.locate(QStringLiteral("编号"), {made.id});
    c.selectCurrentCycle();
    if (c.records.isOpen())
        c.records.first();
    // Told once the new cycle is drawn behind the message, not while the old one still shows.
    dialogs.message(parent, newCycleMessage(made));
    return made;
}

} // namespace korimo::records
