#include "data/query.h"

#include "data/connection.h"
#include "data/error.h"
#include "data/query_sql.h"
#include "data/statement.h"
#include "data/values.h"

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
        if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA"))
            || d.contains(QLatin1String("DOUB")))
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

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const bool aNum = a.typeId() == QMetaType::Double || a.typeId() == QMetaType::LongLong
        || a.typeId() == QMetaType::Int;
    const bool bNum = b.typeId() == QMetaType::Double || b.typeId() == QMetaType::LongLong
        || b.typeId() == QMetaType::Int;
    if (aNum && bNum)
        return a.toDouble() == b.toDouble();
    return a.toString() == b.toString();
}

const QVariant& nullValue()
{
    static const QVariant null;
    return null;
}

// The engine's own words when the row a post or delete aims at is no longer there as it was read.
Error rowNotLocated()
{
    return Error(QStringLiteral("Row cannot be located for updating. Some values may have been "
                                "changed since it was last read."));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Query

Query::Query(Connection& connection, QObject* parent) : QObject(parent), connection_(&connection)
{
    connection_->attach(this);
}

Query::~Query()
{
    if (connection_ != nullptr)
        connection_->detach(this);
}

void Query::setSql(const QString& sql)
{
    if (isOpen())
        close();
    sql_ = sql;
}

void Query::open()
{
    if (isOpen())
        return;
    if (connection_ == nullptr)
        throw Error(QStringLiteral("Missing Connection or ConnectionString"));
    connection_->connect();
    readResult();
    state_ = State::Browse;
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    emit reset();
}

void Query::close()
{
    if (!isOpen())
        return;
    rows_.clear();
    names_.clear();
    types_.clear();
    changed_.clear();
    modified_ = false;
    state_ = State::Inactive;
    current_ = -1;
    bof_ = eof_ = true;
    emit reset();
}

void Query::closeFromConnection()
{
    close();
}

void Query::execSql()
{
    if (connection_ == nullptr)
        throw Error(QStringLiteral("Missing Connection or ConnectionString"));
    connection_->execute(sql_);
}

void Query::requery()
{
    ensureBrowsable();
    checkBrowseMode();
    readResult();
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    emit reset();
}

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
    Statement stmt(connection_->handle(),
                   selectRowSql(table_, byKeys ? rowCondition() : rowConditionSql({})));
    if (byKeys)
        bindRowCondition(stmt, 1, asRead);
    else
        stmt.bind(1, asRead.rowid);
    if (!stmt.step())
        return std::nullopt;
    return Row{asRead.rowid, readValues(stmt, 1, types_)};
}

void Query::ensureBrowsable() const
{
    if (!isOpen())
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

int Query::recordCount() const
{
    if (!isOpen())
        return 0;
    const int n = static_cast<int>(rows_.size());
    return state_ == State::Insert ? n - 1 : n;
}

int Query::recNo() const
{
    if (!isOpen() || rows_.empty() || state_ == State::Insert)
        return -1;
    if (paint_row_ >= 0)
        return paint_row_ + 1;
    return current_ + 1;
}

void Query::first()
{
    ensureBrowsable();
    checkBrowseMode();
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    emit currentChanged();
}

void Query::last()
{
    ensureBrowsable();
    checkBrowseMode();
    current_ = static_cast<int>(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.empty();
    emit currentChanged();
}

void Query::next()
{
    ensureBrowsable();
    checkBrowseMode();
    bof_ = false;
    if (current_ + 1 < static_cast<int>(rows_.size())) {
        ++current_;
        eof_ = false;
        emit currentChanged();
    } else {
        eof_ = true;
    }
}

void Query::prior()
{
    ensureBrowsable();
    checkBrowseMode();
    eof_ = false;
    if (current_ > 0) {
        --current_;
        bof_ = false;
        emit currentChanged();
    } else {
        bof_ = true;
    }
}

void Query::moveTo(int index)
{
    ensureBrowsable();
    if (index == current_ && state_ == State::Browse)
        return;
    const int before = current_;
    const int count = static_cast<int>(rows_.size());
    checkBrowseMode();
    // Dropping an untouched new row shifts the rows after it.
    if (static_cast<int>(rows_.size()) < count && index > before)
        --index;
    if (rows_.empty())
        return;
    current_ = std::clamp(index, 0, static_cast<int>(rows_.size()) - 1);
    bof_ = current_ == 0;
    eof_ = current_ == static_cast<int>(rows_.size()) - 1;
    emit currentChanged();
}

void Query::append()
{
    ensureBrowsable();
    checkBrowseMode();
    Row row;
    row.values.assign(names_.size(), QVariant());
    rows_.push_back(std::move(row));
    current_ = static_cast<int>(rows_.size()) - 1;
    state_ = State::Insert;
    changed_.assign(names_.size(), false);
    modified_ = false;
    eof_ = bof_ = false;
    emit currentChanged();
    emit rowChanged();
}

void Query::insert()
{
    ensureBrowsable();
    checkBrowseMode();
    Row row;
    row.values.assign(names_.size(), QVariant());
    const int at = current_ < 0 ? 0 : current_;
    rows_.insert(rows_.begin() + at, std::move(row));
    current_ = at;
    state_ = State::Insert;
    changed_.assign(names_.size(), false);
    modified_ = false;
    eof_ = bof_ = false;
    emit currentChanged();
    emit rowChanged();
}

void Query::edit()
{
    ensureBrowsable();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (rows_.empty()) {
        append();
        return;
    }
    saved_row_ = rows_[static_cast<size_t>(current_)];
    changed_.assign(names_.size(), false);
    modified_ = false;
    state_ = State::Edit;
    emit rowChanged();
}

void Query::setValue(int column, const QVariant& v)
{
    ensureBrowsable();
    if (column < 0 || column >= fieldCount())
        throw Error(QStringLiteral("Field index out of range"));
    if (state_ == State::Browse)
        edit();
    rows_[static_cast<size_t>(current_)].values[static_cast<size_t>(column)] = v;
    changed_[static_cast<size_t>(column)] = true;
    modified_ = true;
    emit rowChanged();
}

const QVariant& Query::currentValue(int column) const
{
    if (!isOpen() || current_ < 0 || column < 0 || column >= fieldCount())
        return nullValue();
    return rows_[static_cast<size_t>(current_)].values[static_cast<size_t>(column)];
}

void Query::post()
{
    ensureBrowsable();
    if (state_ == State::Browse)
        return;
    if (!isUpdatable())
        throw Error(QStringLiteral("Cannot modify a read-only dataset"));
    if (state_ == State::Edit)
        postEdit();
    else
        postInsert();
    state_ = State::Browse;
    modified_ = false;
    changed_.assign(names_.size(), false);
    emit rowChanged();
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

void Query::cancel()
{
    if (state_ == State::Edit) {
        rows_[static_cast<size_t>(current_)] = saved_row_;
        state_ = State::Browse;
        modified_ = false;
        emit rowChanged();
    } else if (state_ == State::Insert) {
        rows_.erase(rows_.begin() + current_);
        state_ = State::Browse;
        modified_ = false;
        // The row that was current before an Insert moved to the new row's place; after an
        // append that place is past the end, and the last row becomes current.
        current_ = rows_.empty() ? -1 : std::min(current_, static_cast<int>(rows_.size()) - 1);
        bof_ = current_ <= 0;
        eof_ = current_ == static_cast<int>(rows_.size()) - 1;
        emit currentChanged();
        emit rowChanged();
    }
}

void Query::remove()
{
    ensureBrowsable();
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (rows_.empty())
        throw Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!isUpdatable())
        throw Error(QStringLiteral("Cannot modify a read-only dataset"));
    if (state_ == State::Edit)
        cancel();
    Statement stmt(connection_->handle(), deleteRowSql(table_, rowCondition()));
    bindRowCondition(stmt, 1, rows_[static_cast<size_t>(current_)]);
    stmt.run();
    if (sqlite3_changes(connection_->handle()) == 0)
        throw rowNotLocated();
    rows_.erase(rows_.begin() + current_);
    current_ = rows_.empty() ? -1 : std::min(current_, static_cast<int>(rows_.size()) - 1);
    bof_ = current_ <= 0;
    eof_ = current_ == static_cast<int>(rows_.size()) - 1;
    emit currentChanged();
    emit rowChanged();
}

void Query::checkBrowseMode()
{
    if (state_ == State::Edit || state_ == State::Insert) {
        if (modified_)
            post();
        else
            cancel();
    }
}

bool Query::locate(const QString& keyFields, const QVariantList& values)
{
    ensureBrowsable();
    checkBrowseMode();
    const QStringList keys = keyFields.split(QLatin1Char(';'));
    if (keys.size() != values.size())
        throw Error(QStringLiteral("Locate: %1 key values for %2 key fields")
                        .arg(values.size())
                        .arg(keys.size()));
    std::vector<int> columns;
    for (const QString& k : keys)
        columns.push_back(fieldByName(k.trimmed()).column());
    for (size_t r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (size_t k = 0; k < columns.size() && match; ++k)
            match = sameValue(rows_[r].values[static_cast<size_t>(columns[k])], values[static_cast<qsizetype>(k)]);
        if (match) {
            current_ = static_cast<int>(r);
            bof_ = eof_ = false;
            emit currentChanged();
            return true;
        }
    }
    return false;
}

int Query::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

Field Query::fieldByName(const QString& name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return Field(this, i);
}

QVariant Query::value(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= fieldCount())
        return {};
    return rows_[static_cast<size_t>(row)].values[static_cast<size_t>(column)];
}

QString Query::displayText(int row, int column) const
{
    const QVariant v = value(row, column);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    switch (fieldType(column)) {
    case FieldType::DateTime: return dateText(v.toDouble());
    case FieldType::Float: return floatText(v.toDouble());
    default:
        return v.typeId() == QMetaType::Double ? floatText(v.toDouble())
                                                : QString::number(v.toLongLong());
    }
}

} // namespace korimo
