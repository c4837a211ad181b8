// Where a Query meets the engine: reading its result, and writing a row back to its table and
// reading the stored row again.

#include "data/query.h"

#include "core/error.h"
#include "data/connection.h"
#include "data/query_sql.h"
#include "data/statement.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <optional>

namespace korimo {
namespace {

FieldType typeFromDeclaration(const char* declared, Statement::Kind storage)
{
    if (declared != nullptr) {
        const QString d = QString::fromUtf8(declared).toUpper();
        if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
            return FieldType::DateTime;
        if (d.contains(QLatin1String("INT")))
            return FieldType::Integer;
        if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
            return FieldType::Float;
        return FieldType::Text;
    }
    // Expressions (aggregates) have no declared type: go by what the engine returned.
    switch (storage) {
    case Statement::Kind::Integer: return FieldType::Integer;
    case Statement::Kind::Real: return FieldType::Float;
    default: return FieldType::Text;
    }
}

QVariant readColumn(const Statement& stmt, int column, FieldType type)
{
    switch (stmt.kind(column)) {
    case Statement::Kind::Null: return {};
    case Statement::Kind::Integer:
        if (type == FieldType::Float || type == FieldType::DateTime)
            return stmt.real(column);
        return stmt.integer(column);
    case Statement::Kind::Real: return stmt.real(column);
    default: return stmt.text(column);
    }
}

// The values of the current row of stmt, from its column first on.
std::vector<QVariant> readValues(const Statement& stmt, int first, const std::vector<FieldType>& types)
{
    std::vector<QVariant> values;
    values.reserve(types.size());
    for (size_t i = 0; i < types.size(); ++i)
        values.push_back(readColumn(stmt, static_cast<int>(i) + first, types[i]));
    return values;
}

// The columns that were given a value since the row was read.
std::vector<int> changedColumns(const std::vector<bool>& changed, int count)
{
    std::vector<int> columns;
    for (int c = 0; c < count; ++c)
        if (changed[static_cast<size_t>(c)])
            columns.push_back(c);
    return columns;
}

QStringList namesOf(const std::vector<QString>& names, const std::vector<int>& columns)
{
    QStringList list;
    for (int c : columns)
        list << names[static_cast<size_t>(c)];
    return list;
}

// The engine's own words when the row a post or delete aims at is no longer there as it was read.
Error rowNotLocated()
{
    return Error(QStringLiteral("Row cannot be located for updating. Some values may have been "
                                "changed since it was last read."));
}

} // namespace

void Query::readResult()
{
    const ResultSql select = resultSql(sql_);
    Statement stmt(connection_->handle(), select.text);
    // An updatable result is read with the rowid ahead of its own columns.
    const int first = select.table.isEmpty() ? 0 : 1;
    const int columns = sqlite3_column_count(stmt.get());

    std::vector<QString> names;
    std::vector<const char*> declared;
    for (int c = first; c < columns; ++c) {
        names.push_back(QString::fromUtf8(sqlite3_column_name(stmt.get(), c)));
        declared.push_back(sqlite3_column_decltype(stmt.get(), c));
    }
    std::vector<FieldType> types(names.size(), FieldType::Text);
    bool typed = false;
    std::vector<Row> rows;
    while (stmt.step()) {
        if (!typed) {
            for (size_t i = 0; i < names.size(); ++i)
                types[i] = typeFromDeclaration(declared[i], stmt.kind(static_cast<int>(i) + first));
            typed = true;
        }
        rows.push_back(Row{first == 1 ? stmt.integer(0) : 0, readValues(stmt, first, types)});
    }
    if (!typed)
        for (size_t i = 0; i < names.size(); ++i)
            types[i] = typeFromDeclaration(declared[i], Statement::Kind::Null);

    table_ = select.table;
    names_ = std::move(names);
    types_ = std::move(types);
    rows_ = std::move(rows);
    keys_ = table_.isEmpty() ? std::vector<int>() : keyColumns();
    changed_.assign(names_.size(), false);
    modified_ = false;
    state_ = State::Browse;
}

std::vector<int> Query::keyColumns()
{
    std::vector<int> keys;
    for (const QString& name : connection_->keyColumns(table_)) {
        const int column = fieldIndex(name);
        if (column >= 0 && std::find(keys.begin(), keys.end(), column) == keys.end())
            keys.push_back(column);
    }
    return keys;
}

QString Query::rowCondition() const
{
    std::vector<QString> keyNames;
    for (int k : keys_)
        keyNames.push_back(names_[static_cast<size_t>(k)]);
    return rowConditionSql(keyNames);
}

void Query::bindRowCondition(Statement& stmt, int first, const Row& asRead)
{
    stmt.bind(first, asRead.rowid);
    for (size_t i = 0; i < keys_.size(); ++i)
        stmt.bind(first + 1 + static_cast<int>(i), asRead.values[static_cast<size_t>(keys_[i])]);
}

std::optional<Query::Row> Query::readRow(const Row& asRead, bool byKeys)
{
    Statement stmt(connection_->handle(), selectRowSql(table_, byKeys ? rowCondition() : rowConditionSql({})));
    if (byKeys)
        bindRowCondition(stmt, 1, asRead);
    else
        stmt.bind(1, asRead.rowid);
    if (!stmt.step())
        return std::nullopt;
    return Row{asRead.rowid, readValues(stmt, 1, types_)};
}

void Query::postEdit()
{
    Row& row = rows_[static_cast<size_t>(current_)];
    const std::vector<int> columns = changedColumns(changed_, fieldCount());
    // The row must still be there as it was read: an update that changes nothing would leave the
    // user believing the value was stored.
    if (!columns.empty()) {
        Statement stmt(connection_->handle(), updateRowSql(table_, namesOf(names_, columns), rowCondition()));
        int index = 1;
        for (int c : columns)
            stmt.bind(index++, row.values[static_cast<size_t>(c)]);
        bindRowCondition(stmt, index, saved_row_);
        stmt.run();
        if (sqlite3_changes(connection_->handle()) == 0)
            throw rowNotLocated();
    }
    // After an update the row is found by its rowid alone (its key columns may have been among
    // the changes); an unchanged row is checked with its keys as well.
    std::optional<Row> stored = readRow(saved_row_, columns.empty());
    if (!stored)
        throw rowNotLocated();
    row = std::move(*stored);
}

void Query::postInsert()
{
    Row& row = rows_[static_cast<size_t>(current_)];
    const std::vector<int> columns = changedColumns(changed_, fieldCount());
    Statement stmt(connection_->handle(), insertRowSql(table_, namesOf(names_, columns)));
    int index = 1;
    for (int c : columns)
        stmt.bind(index++, row.values[static_cast<size_t>(c)]);
    stmt.run();
    // Read the stored row back: the engine fills in the id and the column defaults.
    Row inserted;
    inserted.rowid = sqlite3_last_insert_rowid(connection_->handle());
    std::optional<Row> stored = readRow(inserted, false);
    if (!stored)
        throw rowNotLocated();
    row = std::move(*stored);
}

void Query::deleteStoredRow(const Row& asRead)
{
    Statement stmt(connection_->handle(), deleteRowSql(table_, rowCondition()));
    bindRowCondition(stmt, 1, asRead);
    stmt.run();
    if (sqlite3_changes(connection_->handle()) == 0)
        throw rowNotLocated();
}

} // namespace korimo
