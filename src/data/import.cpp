#include "data/import.h"

#include "data/connection.h"
#include "data/connection_string.h"
#include "core/error.h"
#include "data/schema.h"
#include "data/statement.h"
#include "data/transaction.h"

#include <QStringList>

#include <cmath>
#include <span>
#include <vector>

namespace korimo {
namespace {

enum class Declared { Integer, Real, Text };

struct Column {
    const char* name;
    Declared type;
};

// The columns of the program's schema, as every value is converted.
const Column kCommentColumns[] = {
    {"编号", Declared::Integer}, {"起始日期", Declared::Real}, {"天数", Declared::Integer},
    {"说明", Declared::Text},
};
const Column kHeatColumns[] = {
    {"编号", Declared::Integer}, {"序号", Declared::Integer}, {"日期", Declared::Real},
    {"体温", Declared::Real},    {"月经", Declared::Text},    {"同房", Declared::Text},
    {"备注", Declared::Text},
};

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
            throw Error(QStringLiteral("The file holds the %1 %2, which a Korimo database has not.")
                            .arg(o.type, o.name));
        if (o.type == QLatin1String("table")
            && !o.sql.simplified().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
            throw Error(QStringLiteral("The table %1 is not an ordinary table.").arg(o.name));
    }
    checkKorimoTables(from);
}

// The value in the type the schema declares, or a refusal naming the row and the column.
QVariant converted(const Statement& row, int column, const Column& to, const QString& where)
{
    const auto refuse = [&](const char* what) -> QVariant {
        throw Error(QStringLiteral("%1: %2 holds %3.").arg(where, QString::fromUtf8(to.name),
                                                          QLatin1String(what)));
    };
    const Statement::Kind kind = row.kind(column);
    if (kind == Statement::Kind::Null)
        return {};
    if (kind == Statement::Kind::Blob)
        return refuse("binary data");
    switch (to.type) {
    case Declared::Integer:
        if (kind == Statement::Kind::Integer)
            return row.integer(column);
        if (kind == Statement::Kind::Real) {
            const double v = row.real(column);
            if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9.0e15)
                return static_cast<qint64>(v);
            return refuse("a number that is not whole");
        }
        return refuse("text");
    case Declared::Real:
        if (kind == Statement::Kind::Integer)
            return static_cast<double>(row.integer(column));
        if (kind == Statement::Kind::Real && std::isfinite(row.real(column)))
            return row.real(column);
        return refuse(kind == Statement::Kind::Real ? "a number out of range" : "text");
    case Declared::Text:
        return row.text(column); // numbers read as their text, as the column's affinity makes them
    }
    return {};
}

void copyRows(Connection& from, Connection& to, const QString& table, std::span<const Column> columns)
{
    QStringList names;
    QStringList marks;
    for (const Column& c : columns) {
        names << QString::fromUtf8(c.name);
        marks << QStringLiteral("?");
    }
    const QString list = names.join(QStringLiteral(", "));
    Statement read = from.statement(QStringLiteral("SELECT %1 FROM %2").arg(list, table));
    Statement write = to.statement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(table, list, marks.join(QStringLiteral(", "))));
    for (qint64 row = 1; read.step(); ++row) {
        const QString where = QStringLiteral("%1, row %2").arg(table).arg(row);
        for (int i = 0; i < static_cast<int>(columns.size()); ++i)
            write.bind(i + 1, converted(read, i, columns[static_cast<size_t>(i)], where));
        write.run();
        write.reset();
    }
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
    Statement read = from.statement(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Comment'"));
    if (!read.step())
        return;
    if (read.kind(0) != Statement::Kind::Integer)
        throw Error(QStringLiteral("The highest cycle id of the file is not a whole number."));
    const qint64 highest = read.integer(0);
    Statement raise = to.statement(QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'Comment'"));
    raise.bind(1, highest).run();
    if (to.valueText(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = 'Comment'"))
        == QLatin1String("0")) {
        Statement add = to.statement(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('Comment', ?)"));
        add.bind(1, highest).run();
    }
}

} // namespace

void importKorimoData(const QString& source, const QString& target)
{
    Connection from;
    from.setConnectionString(BuildConnectionString(source));
    from.connect();
    createDatabaseFile(target, QLatin1String(kDatabasePassword));
    Connection to;
    to.setConnectionString(BuildConnectionString(target));
    to.connect();

    checkSchema(from, to);
    Transaction transaction(to);
    copyRows(from, to, QStringLiteral("Comment"), kCommentColumns);
    copyRows(from, to, QStringLiteral("Heat"), kHeatColumns);
    keepHighestId(from, to);
    transaction.commit();
    const QString check = to.valueText(QStringLiteral("PRAGMA integrity_check"));
    if (check != QLatin1String("ok"))
        throw Error(check);
    to.disconnect();
    from.disconnect();
}

} // namespace korimo
