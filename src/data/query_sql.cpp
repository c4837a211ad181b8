/*
 * Builds the SQL text that Query runs. resultSql decides whether a statement is updatable and
 * rewrites it to read each row's rowid too; the other functions build the one-row statements
 * around the condition from rowConditionSql. The caller binds the placeholders in text order: set
 * values first, then rowid, then the key values.
 */
#include "data/query_sql.h"

#include "data/connection.h"

#include <QRegularExpression>

namespace korimo {

ResultSql resultSql(const QString& sql)
{
    // Only "select * from" followed by a plain identifier and then whitespace or the end matches,
    // so "select * from T where ..." matches and "select a from T" does not.
    static const QRegularExpression updatable(
        QStringLiteral("^\\s*select\\s+\\*\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*)(\\s.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = updatable.match(sql);
    if (!m.hasMatch())
        return {mapDialect(sql), QString()};
    const QString table = m.captured(1);
    // "select * from cycles order by id" becomes "select rowid, * from cycles order by id" with
    // table "cycles", so rowid is read as the first column.
    return {QStringLiteral("select rowid, * from ") + table + m.captured(2), table};
}

QString rowConditionSql(const std::vector<QString>& keyColumns)
{
    QString where = QStringLiteral(" where rowid = ?");
    for (const QString& key : keyColumns)
        where += QStringLiteral(" and %1 is ?").arg(key);
    return where;
}

QString selectRowSql(const QString& table, const QString& condition)
{
    return QStringLiteral("select rowid, * from %1").arg(table) + condition;
}

QString updateRowSql(const QString& table, const QStringList& columns, const QString& condition)
{
    QStringList sets;
    for (const QString& column : columns)
        sets << column + QStringLiteral(" = ?");
    return QStringLiteral("update %1 set %2").arg(table, sets.join(QStringLiteral(", "))) + condition;
}

QString insertRowSql(const QString& table, const QStringList& columns)
{
    // With no columns, "insert ... default values" is used, since a column list cannot be empty.
    if (columns.isEmpty())
        return QStringLiteral("insert into %1 default values").arg(table);
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString deleteRowSql(const QString& table, const QString& condition)
{
    return QStringLiteral("delete from %1").arg(table) + condition;
}

} // namespace korimo
