#include "data/import.h"

#include "core/error.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/cycle_store.h"
#include "data/database_key.h"
#include "data/engine_error.h"
#include "data/import_rules.h"
#include "data/schema.h"
#include "data/statement.h"
#include "data/transaction.h"

#include <QStringList>

#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace korimo {
namespace {

enum class Declared { Integer, Real, Text };

struct Column {
    const char* name;
    Declared type;
    ValueRule rule;
};

// The columns of the program's schema, as every value is converted and checked.
const Column kCommentColumns[] = {
    {"编号", Declared::Integer, ValueRule::Id},
    {"起始日期", Declared::Real, ValueRule::Date},
    {"天数", Declared::Integer, ValueRule::Days},
    {"说明", Declared::Text, ValueRule::Any},
};
const Column kHeatColumns[] = {
    {"编号", Declared::Integer, ValueRule::Id}, {"序号", Declared::Integer, ValueRule::DayNumber},
    {"日期", Declared::Real, ValueRule::Date},  {"体温", Declared::Real, ValueRule::Temperature},
    {"月经", Declared::Text, ValueRule::Flag},  {"同房", Declared::Text, ValueRule::Flag},
    {"备注", Declared::Text, ValueRule::Any},
};

// How the user reads of the n-th row of a table: cycles and their day records.
QString rowName(const QString& table, qint64 n)
{
    return table == QLatin1String("Comment") ? QStringLiteral("第%1个周期").arg(n)
                                             : QStringLiteral("第%1条体温记录").arg(n);
}

QString kindName(const QString& type)
{
    if (type == QLatin1String("table"))
        return QStringLiteral("表");
    if (type == QLatin1String("index"))
        return QStringLiteral("索引");
    if (type == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    if (type == QLatin1String("view"))
        return QStringLiteral("视图");
    return type;
}

struct SchemaObject {
    QString type;
    QString name;
    QString table;
    QString sql;
};

std::vector<SchemaObject> objectsOf(Connection& conn)
{
    std::vector<SchemaObject> objects;
    Statement read = conn.statement(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
    while (read.step())
        objects.push_back({read.text(0), read.text(1), read.text(2), read.text(3)});
    return objects;
}

// Every object of the file must be one of the program's own, of the same kind and on the same
// table; the two tables must be there, ordinary tables, with exactly the program's columns. The
// fresh file, made with the program's schema, says what the program's own objects are.
void checkSchema(Connection& from, Connection& fresh)
{
    const std::vector<SchemaObject> own = objectsOf(fresh);
    for (const SchemaObject& o : objectsOf(from)) {
        bool known = false;
        for (const SchemaObject& mine : own)
            known = known
                || (o.name.compare(mine.name, Qt::CaseInsensitive) == 0 && o.type == mine.type
                    && o.table.compare(mine.table, Qt::CaseInsensitive) == 0);
        if (!known)
            throw Refusal(QStringLiteral("所选文件含有本系统的数据文件所没有的%1“%2”。").arg(kindName(o.type), o.name));
        if (o.type == QLatin1String("table")
            && !o.sql.simplified().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
            throw Refusal(QStringLiteral("表%1不是普通的表。").arg(o.name));
    }
    try {
        checkKorimoTables(from);
    } catch (const Error& e) {
        throw Refusal(reasonOf(e));
    }
}

// The value in the type the schema declares, or a refusal naming the row and the column.
QVariant converted(const Statement& row, int column, const Column& to, const QString& where)
{
    const QString name = QString::fromUtf8(to.name);
    const auto refuse = [&](const QString& what) -> QVariant {
        throw Refusal(QStringLiteral("%1的%2%3。").arg(where, name, what));
    };
    const Statement::Kind kind = row.kind(column);
    if (kind == Statement::Kind::Null)
        return {};
    if (kind == Statement::Kind::Blob)
        return refuse(QStringLiteral("是二进制数据"));
    switch (to.type) {
    case Declared::Integer:
        if (kind == Statement::Kind::Integer)
            return row.integer(column);
        if (kind == Statement::Kind::Real) {
            const double v = row.real(column);
            if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9.0e15)
                return static_cast<qint64>(v);
            return refuse(QStringLiteral("为%1，应为整数").arg(v));
        }
        return refuse(QStringLiteral("是文字，应为整数"));
    case Declared::Real:
        if (kind == Statement::Kind::Integer)
            return static_cast<double>(row.integer(column));
        if (kind == Statement::Kind::Real && std::isfinite(row.real(column)))
            return row.real(column);
        return refuse(kind == Statement::Kind::Real ? QStringLiteral("不是有限的数")
                                                    : QStringLiteral("是文字，应为数字"));
    case Declared::Text: return row.text(column); // numbers read as their text, as the column's affinity makes them
    }
    return {};
}

// The two rows of one key, when the fresh file refused the second: "第4条体温记录与第2条…".
[[noreturn]] void refuseTwice(Connection& to, const QString& table, const QVariant& id, const QVariant& day, qint64 row)
{
    CycleStore fresh(to);
    if (table == QLatin1String("Comment")) {
        const qint64 earlier = fresh.cycleRowOf(id);
        throw Refusal(QStringLiteral("%1与%2的编号都是%3。")
                          .arg(rowName(table, row), rowName(table, earlier))
                          .arg(id.toLongLong()));
    }
    const qint64 earlier = fresh.dayRowOf(id, day);
    throw Refusal(QStringLiteral("%1与%2是编号为%3的周期的同一天（序号%4）。")
                      .arg(rowName(table, row), rowName(table, earlier))
                      .arg(id.toLongLong())
                      .arg(day.toLongLong()));
}

// How far the copy has got, in rows of both tables, told every few hundred rows.
class Progress {
public:
    Progress(qint64 total, const std::function<void(qint64, qint64)>& report) : total_(total), report_(report) { }
    void start() const { tell(); }
    void row()
    {
        ++done_;
        if (done_ % 256 == 0 || done_ == total_)
            tell();
    }

private:
    void tell() const
    {
        if (report_)
            report_(done_, total_);
    }
    qint64 done_ = 0;
    qint64 total_;
    const std::function<void(qint64, qint64)>& report_;
};

void copyRows(Connection& from, Connection& to, const QString& table, std::span<const Column> columns,
              Progress& progress)
{
    QStringList names;
    for (const Column& c : columns)
        names << QString::fromUtf8(c.name);
    CycleStore source(from);
    CycleStore fresh(to);
    const bool cycles = table == QLatin1String("Comment");
    Statement read = cycles ? source.cycleRows(names) : source.dayRows(names);
    Statement write = cycles ? fresh.cycleAdding(names) : fresh.dayAdding(names);
    // The n-th row the file lists is the n-th of the fresh file, and so the user reads of it.
    for (qint64 row = 1; read.step(); ++row) {
        const QString where = rowName(table, row);
        std::vector<QVariant> values;
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            const Column& column = columns[static_cast<size_t>(i)];
            values.push_back(converted(read, i, column, where));
            const QString broken = brokenRule(column.rule, values.back(), where, QString::fromUtf8(column.name));
            if (!broken.isEmpty())
                throw Refusal(broken);
            write.bind(i + 1, values.back());
        }
        try {
            write.run();
        } catch (const Error& e) {
            if (!e.message().startsWith(QLatin1String("UNIQUE constraint failed")))
                throw;
            refuseTwice(to, table, values[0], values[1], row);
        }
        write.reset();
        progress.row();
    }
}

// Every day record belongs to a cycle. Its 序号 was checked with the row (1 to 100, once per
// cycle), not against the cycle's 天数: a length changed in the grid and not saved since leaves the
// cycle's day records as they were, and a cycle whose 天数 was emptied keeps them too.
void checkCyclesOfDays(Connection& to)
{
    const std::optional<std::pair<qint64, qint64>> stray = CycleStore(to).firstDayOfNoCycle();
    if (!stray)
        return;
    const QString where = rowName(QStringLiteral("Heat"), stray->first);
    throw Refusal(QStringLiteral("%1的编号为%2，没有这个编号的周期。").arg(where).arg(stray->second));
}

// Ids of deleted cycles stay given out: day records of a deleted cycle can never attach to a new
// one, in the restored file as in the one it came from.
void keepHighestId(Connection& from, Connection& to)
{
    bool hasSequence = false;
    for (const SchemaObject& o : objectsOf(from))
        hasSequence = hasSequence || o.name.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0;
    if (!hasSequence)
        return;
    const std::optional<QVariant> given = CycleStore(from).highestIdGiven();
    if (!given)
        return;
    if (given->typeId() != QMetaType::LongLong)
        throw Refusal(QStringLiteral("文件记录的最大周期编号不是整数。"));
    const qint64 highest = given->toLongLong();
    // At its end, the engine can give out no further id: no cycle could be saved any more.
    if (highest >= kIdLimit)
        throw Refusal(QStringLiteral("文件记录的最大周期编号为%1，应小于%2。").arg(highest).arg(kIdLimit));
    CycleStore(to).keepIdsGivenUpTo(highest);
}

// Runs one step of the import; an error of the engine becomes a refusal in the user's words.
// Refusals are the file's faults, already in those words.
template <class F> void step(const QString& what, F&& work)
{
    try {
        work();
    } catch (const Refusal&) {
        throw;
    } catch (const Error& e) {
        // The step says what failed; the engine's text says why.
        throw Refusal(what.arg(engineTextOf(e)));
    }
}

} // namespace

void importKorimoData(const QString& source, const QString& target, const ImportKeys& keys,
                      const std::function<void(qint64 done, qint64 total)>& progress)
{
    Connection from;
    Connection to;
    step(QStringLiteral("所选文件不是本系统的数据文件，或已损坏（%1）。"), [&] {
        from.setConnectionString(BuildConnectionString(source));
        from.useKey(keys.source);
        try {
            from.connect();
        } catch (const KeyRefused&) {
            if (couldBeKeyedDatabase(source))
                throw PassphraseWanted("所选文件设置了密码。");
            throw;
        }
    });
    step(QStringLiteral("无法写入新的数据文件（%1）。"), [&] {
        // Made with the working file's key from its first byte on: a restored file never lies on
        // the disk under a weaker key than the file it replaces.
        if (keys.target != nullptr)
            createDatabaseFile(target, *keys.target);
        else
            createDatabaseFile(target, QLatin1String(kDatabasePassword));
        to.setConnectionString(BuildConnectionString(target));
        to.useKey(keys.target);
        to.connect();
    });
    step(QStringLiteral("所选文件不是本系统的数据文件，或已损坏（%1）。"), [&] { checkSchema(from, to); });
    step(QStringLiteral("读取所选文件的数据时出错（%1）。"), [&] {
        CycleStore chosen(from);
        Progress rows(static_cast<qint64>(chosen.cycleCount()) + chosen.dayCount(), progress);
        rows.start();
        Transaction transaction(to);
        copyRows(from, to, QStringLiteral("Comment"), kCommentColumns, rows);
        copyRows(from, to, QStringLiteral("Heat"), kHeatColumns, rows);
        checkCyclesOfDays(to);
        keepHighestId(from, to);
        transaction.commit();
        const QString check = to.valueText(QStringLiteral("PRAGMA integrity_check"));
        if (check != QLatin1String("ok"))
            throw Error(check);
    });
    to.disconnect();
    from.disconnect();
}

} // namespace korimo
