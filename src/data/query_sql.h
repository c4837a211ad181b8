#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The text of the statements a Query runs. Only the data layer uses it.

namespace korimo {

// How a query's statement is read. "select * from T ..." is the one updatable form: it is read
// with each row's rowid, so that edits and deletes find their row again, and T is the table its
// rows are written back to. Anything else is read as it stands and has no table.
struct ResultSql {
    QString text;
    QString table;
};
ResultSql resultSql(const QString& sql);

// " where rowid = ? and <key> is ? ...": the row as it was read, found again only when its key
// columns still hold the values read. Without key columns, the rowid alone.
QString rowConditionSql(const std::vector<QString>& keyColumns);

// The statements that read, change, add and delete one row of a table; the condition is a
// rowConditionSql().
QString selectRowSql(const QString& table, const QString& condition);
QString updateRowSql(const QString& table, const QStringList& columns, const QString& condition);
// Without columns, a row of the table's defaults.
QString insertRowSql(const QString& table, const QStringList& columns);
QString deleteRowSql(const QString& table, const QString& condition);

} // namespace korimo
