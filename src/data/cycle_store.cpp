/*
 * Reads and writes the cycle table Comment and the day table Heat through the shared Connection.
 * Each method prepares its own Statement, binds values by 1-based position and steps rows until
 * none are left. Small helpers map a null column to a missing value on reading, and a missing
 * value or empty text to null on writing. Day rows are tied to their cycle by 编号 and ordered by
 * 序号: addCycle takes the rowid of its Comment insert to key the day rows it adds, and giveDays
 * rebuilds a cycle's days before trimming those past its length. The import helpers at the end
 * build statements from caller-given column lists and reach the engine's sqlite_sequence row for
 * Comment.
 */
#include "data/cycle_store.h"

#include "data/connection.h"
#include "data/statement.h"

#include <QVariant>

#include <set>

namespace korimo {
namespace {

// The column's kind is checked first, so a null column comes back as none and a missing reading
// stays apart from a stored 0.
std::optional<double> realOrNone(const Statement& row, int column)
{
    if (row.kind(column) == Statement::Kind::Null)
        return std::nullopt;
    return row.real(column);
}

// The reverse of realOrNone: an empty optional binds as a null QVariant, so the column is stored
// as null.
QVariant valueOrNull(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// An empty text binds as null rather than as an empty string.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// A cycle from the columns 编号, 起始日期, 天数 and 说明 (when there are four).
CycleRecord cycleOf(const Statement& row, bool withNote)
{
    CycleRecord c;
    c.id = row.integer(0);
    c.startDate = realOrNone(row, 1);
    // 天数 stays unset when the column is null, rather than becoming 0.
    if (row.kind(2) != Statement::Kind::Null)
        c.days = static_cast<int>(row.integer(2));
    // latestCycle selects only three columns, so it passes false and no fourth column is read.
    if (withNote)
        c.note = row.text(3);
    return c;
}

// A day from the columns 序号, 日期, 体温, 月经, 同房 and 备注, the first of them at column first.
DayRecord dayOf(const Statement& row, int first)
{
    DayRecord d;
    // first is 1 when the row begins with 编号 (forEachDay) and 0 when it does not (daysOf).
    d.day = static_cast<int>(row.integer(first));
    d.date = realOrNone(row, first + 1);
    d.temperature = realOrNone(row, first + 2);
    d.menstruation = row.text(first + 3);
    d.intercourse = row.text(first + 4);
    d.remark = row.text(first + 5);
    return d;
}

} // namespace

std::vector<CycleRecord> CycleStore::cycles()
{
    std::vector<CycleRecord> cycles;
    // Ordering by 编号 after 起始日期 puts cycles that share a start date in the order they were made.
    Statement comment = connection_.statement(
        QStringLiteral("select 编号, 起始日期, 天数, 说明 from Comment order by 起始日期, 编号"));
    while (comment.step())
        cycles.push_back(cycleOf(comment, true));
    return cycles;
}

int CycleStore::cycleCount()
{
    // valueText gives the count as text; QString::toInt turns it into an int and would give 0 for
    // a text that is not a number.
    return connection_.valueText(QStringLiteral("select count(*) from Comment")).toInt();
}

int CycleStore::dayCount()
{
    return connection_.valueText(QStringLiteral("select count(*) from Heat")).toInt();
}

void CycleStore::forEachDay(const std::function<void(std::int64_t cycle, DayRecord&& day)>& visit)
{
    // One query over the whole of Heat, not one per cycle, so day rows whose 编号 matches no cycle
    // are handed on too.
    Statement heat = connection_.statement(
        QStringLiteral("select 编号, 序号, 日期, 体温, 月经, 同房, 备注 from Heat order by 编号, 序号"));
    while (heat.step())
        visit(heat.integer(0), dayOf(heat, 1));
}

std::optional<CycleRecord> CycleStore::latestCycle()
{
    // desc on both columns puts the latest start first and, among equal starts, the highest 编号,
    // the one made last.
    Statement latest = connection_.statement(QStringLiteral("select 编号, 起始日期, 天数 from Comment where 起始日期 "
                                                            "is not null order by 起始日期 desc, 编号 desc limit 1"));
    if (!latest.step())
        return std::nullopt;
    return cycleOf(latest, false);
}

std::vector<CycleLength> CycleStore::cycleLengths()
{
    // The engine applies the 1 to 100 filter, so rows with a null or out-of-range 天数 never reach
    // integer().
    Statement cycles = connection_.statement(
        QStringLiteral("select 起始日期, 天数 from Comment where 起始日期 is not null and 天数 between 1 and 100"));
    std::vector<CycleLength> lengths;
    while (cycles.step())
        lengths.push_back({cycles.real(0), static_cast<int>(cycles.integer(1))});
    return lengths;
}

std::vector<double> CycleStore::startDates()
{
    Statement starts = connection_.statement(QStringLiteral("select 起始日期 from Comment where 起始日期 is not null"));
    std::vector<double> dates;
    while (starts.step())
        dates.push_back(starts.real(0));
    return dates;
}

std::vector<DayRecord> CycleStore::daysOf(std::int64_t cycle)
{
    Statement days = connection_.statement(
        QStringLiteral("select 序号, 日期, 体温, 月经, 同房, 备注 from Heat where 编号=? order by 序号"));
    // The 编号 is bound as a 64-bit integer, the type it has in CycleRecord.
    days.bind(1, QVariant::fromValue<qint64>(cycle));
    std::vector<DayRecord> records;
    while (days.step())
        records.push_back(dayOf(days, 0));
    return records;
}

std::vector<DayRecord> CycleStore::daysFrom(std::int64_t cycle, int from)
{
    // 日期 is left out of the select, so every record comes back with date unset.
    Statement days = connection_.statement(
        QStringLiteral("select 序号, 体温, 月经, 同房, 备注 from Heat where 编号=? and 序号>=? order by 序号"));
    days.bind(1, QVariant::fromValue<qint64>(cycle)).bind(2, from);
    std::vector<DayRecord> records;
    while (days.step()) {
        DayRecord d;
        d.day = static_cast<int>(days.integer(0));
        d.temperature = realOrNone(days, 1);
        d.menstruation = days.text(2);
        d.intercourse = days.text(3);
        d.remark = days.text(4);
        records.push_back(std::move(d));
    }
    return records;
}

std::int64_t CycleStore::cycleHoldingDate(double from, double to)
{
    // The date window is half-open: with from 45000 and to 45001, dates 45000.0 and 45000.75 match
    // but 45001 does not. Only days 1 to 天数 count, so a leftover day past the cycle's length
    // cannot claim the date, and a cycle with a null 天数 matches no day because between with null
    // is never true.
    Statement holding = connection_.statement(
        QStringLiteral("select Comment.编号 from Heat join Comment on Comment.编号 = Heat.编号"
                       " where Heat.日期 >= ? and Heat.日期 < ? and Heat.序号 between 1 and Comment.天数"
                       " order by Comment.起始日期 desc, Comment.编号 desc limit 1"));
    holding.bind(1, from).bind(2, to);
    return holding.step() ? holding.integer(0) : 0;
}

std::int64_t CycleStore::addCycle(const CycleRecord& c)
{
    Statement cycle = connection_.statement(
        QStringLiteral("insert into Comment (起始日期, 天数, 说明) values (?, ?, ?)"));
    // c.id is never bound; 编号 is left for the engine to assign.
    cycle.bind(1, valueOrNull(c.startDate))
        .bind(2, c.days ? QVariant(*c.days) : QVariant())
        .bind(3, textOrNull(c.note));
    cycle.run();
    // The rowid of the insert just run keys the day rows; it has to be read here, before the Heat
    // inserts below replace it.
    const qint64 id = connection_.valueText(QStringLiteral("select last_insert_rowid()")).toLongLong();
    Statement day = connection_.statement(
        QStringLiteral("insert into Heat (编号, 序号, 日期, 体温, 月经, 同房, 备注) values (?, ?, ?, ?, ?, ?, ?)"));
    for (const DayRecord& d : c.records) {
        // One prepared statement serves every day; reset lets it be bound and run again.
        day.reset();
        day.bind(1, id).bind(2, d.day).bind(3, valueOrNull(d.date)).bind(4, valueOrNull(d.temperature));
        day.bind(5, textOrNull(d.menstruation)).bind(6, textOrNull(d.intercourse)).bind(7, textOrNull(d.remark));
        day.run();
    }
    return id;
}

void CycleStore::setCycleLength(std::int64_t cycle, int days)
{
    Statement length = connection_.statement(QStringLiteral("update Comment set 天数=? where 编号=?"));
    length.bind(1, days).bind(2, QVariant::fromValue<qint64>(cycle));
    length.run();
}

void CycleStore::giveDays(std::int64_t cycle, double start, int days)
{
    const QVariant id = QVariant::fromValue<qint64>(cycle);
    // kept records which of days 1 to `days` already have a row, so each day below is either
    // redated in place, keeping 体温, 月经, 同房 and 备注, or inserted.
    std::set<qint64> kept;
    Statement existing = connection_.statement(
        QStringLiteral("select 序号 from Heat where 编号=? and 序号 between 1 and ?"));
    existing.bind(1, id).bind(2, days);
    while (existing.step())
        kept.insert(existing.integer(0));

    Statement redate = connection_.statement(QStringLiteral("update Heat set 日期=? where 编号=? and 序号=?"));
    Statement add = connection_.statement(QStringLiteral("insert into Heat (编号, 序号, 日期) values (?, ?, ?)"));
    // Day d is dated start + d - 1: with start 45000 and days 3, days 1, 2 and 3 get 45000, 45001
    // and 45002.
    for (int d = 1; d <= days; ++d) {
        Statement& write = kept.contains(d) ? redate : add;
        const double date = start + static_cast<double>(d - 1);
        write.reset();
        // The two statements take their parameters in different orders, so the binding follows
        // which one was picked.
        if (&write == &redate)
            write.bind(1, date).bind(2, id).bind(3, d);
        else
            write.bind(1, id).bind(2, d).bind(3, date);
        write.run();
    }
    // Runs after every day 1 to `days` exists and drops the rows numbered past it; with `days` 0
    // or less the loop adds nothing and every row numbered above `days` goes.
    removeDaysAfter(cycle, days);
}

void CycleStore::setDay(std::int64_t cycle, const DayRecord& d)
{
    // 日期 is not among the columns set, so the day keeps its date; a day that has no row is not
    // created, as the update then matches nothing.
    Statement day = connection_.statement(
        QStringLiteral("update Heat set 体温=?, 月经=?, 同房=?, 备注=? where 编号=? and 序号=?"));
    day.bind(1, valueOrNull(d.temperature)).bind(2, textOrNull(d.menstruation)).bind(3, textOrNull(d.intercourse));
    day.bind(4, textOrNull(d.remark)).bind(5, QVariant::fromValue<qint64>(cycle)).bind(6, d.day);
    day.run();
}

void CycleStore::removeDaysOf(std::int64_t cycle)
{
    Statement remove = connection_.statement(QStringLiteral("delete from Heat where 编号=?"));
    remove.bind(1, QVariant::fromValue<qint64>(cycle));
    remove.run();
}

void CycleStore::removeDaysAfter(std::int64_t cycle, int day)
{
    // Day `day` itself stays; only a 序号 strictly greater is deleted.
    Statement trim = connection_.statement(QStringLiteral("delete from Heat where 编号=? and 序号>?"));
    trim.bind(1, QVariant::fromValue<qint64>(cycle)).bind(2, day);
    trim.run();
}

namespace {

// One ? per column, joined as "?, ?, ?" for three columns, to line up with the column list of an
// insert.
QString marks(const QStringList& columns)
{
    QStringList marked;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marked << QStringLiteral("?");
    return marked.join(QStringLiteral(", "));
}

} // namespace

Statement CycleStore::cycleRows(const QStringList& columns)
{
    // The column names go into the SQL text as given, not bound, so callers must pass names of the
    // table's own columns.
    return connection_.statement(QStringLiteral("select %1 from Comment").arg(columns.join(QStringLiteral(", "))));
}

Statement CycleStore::dayRows(const QStringList& columns)
{
    return connection_.statement(QStringLiteral("select %1 from Heat").arg(columns.join(QStringLiteral(", "))));
}

Statement CycleStore::cycleAdding(const QStringList& columns)
{
    return connection_.statement(
        QStringLiteral("insert into Comment (%1) values (%2)").arg(columns.join(QStringLiteral(", ")), marks(columns)));
}

Statement CycleStore::dayAdding(const QStringList& columns)
{
    return connection_.statement(
        QStringLiteral("insert into Heat (%1) values (%2)").arg(columns.join(QStringLiteral(", ")), marks(columns)));
}

qint64 CycleStore::cycleRowOf(const QVariant& cycle)
{
    // A 编号 with no row gives 0.
    Statement row = connection_.statement(QStringLiteral("select rowid from Comment where 编号 = ?"));
    row.bind(1, cycle);
    return row.step() ? row.integer(0) : 0;
}

qint64 CycleStore::dayRowOf(const QVariant& cycle, const QVariant& day)
{
    Statement row = connection_.statement(QStringLiteral("select rowid from Heat where 编号 = ? and 序号 = ?"));
    row.bind(1, cycle).bind(2, day);
    return row.step() ? row.integer(0) : 0;
}

std::optional<std::pair<qint64, qint64>> CycleStore::firstDayOfNoCycle()
{
    // The left join keeps Heat rows with no matching Comment; the "c.编号 is null" test keeps only
    // those, and rowid order picks the first of them.
    Statement stray = connection_.statement(
        QStringLiteral("select h.rowid, h.编号 from Heat h left join Comment c on c.编号 = h.编号 "
                       "where c.编号 is null order by h.rowid limit 1"));
    if (!stray.step())
        return std::nullopt;
    return std::pair{stray.integer(0), stray.integer(1)};
}

std::optional<QVariant> CycleStore::highestIdGiven()
{
    // sqlite_sequence holds the highest id handed out for an autoincrement table; with no row for
    // Comment the result is none.
    Statement read = connection_.statement(QStringLiteral("select seq from sqlite_sequence where name = 'Comment'"));
    if (!read.step())
        return std::nullopt;
    // The seq value is returned in its own stored kind, so a real or text value reaches the caller
    // unchanged for it to check.
    switch (read.kind(0)) {
    case Statement::Kind::Integer: return QVariant(read.integer(0));
    case Statement::Kind::Real: return QVariant(read.real(0));
    case Statement::Kind::Null: return QVariant();
    default: return QVariant(read.text(0));
    }
}

void CycleStore::keepIdsGivenUpTo(qint64 highest)
{
    // max leaves a higher stored count as it is, so the count is only ever raised.
    Statement raise = connection_.statement(
        QStringLiteral("update sqlite_sequence set seq = max(seq, ?) where name = 'Comment'"));
    raise.bind(1, highest).run();
    // The update changes nothing when Comment has no sequence row yet, so a row is added then with
    // the given value.
    if (connection_.valueText(QStringLiteral("select count(*) from sqlite_sequence where name = 'Comment'"))
        == QLatin1String("0")) {
        Statement add = connection_.statement(
            QStringLiteral("insert into sqlite_sequence (name, seq) values ('Comment', ?)"));
        add.bind(1, highest).run();
    }
}

} // namespace korimo
