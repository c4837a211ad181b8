/*
 * Query keeps its whole result in rows_, which open() and requery() fill through readResult(), and
 * the cursor (current_, bof_, eof_) moves over that buffer. Changes go through state_: edit()
 * copies the row into saved_row_, setValue() marks changed_ and modified_, and post() or cancel()
 * return to Browse. Before a move, checkBrowseMode() posts a changed row or drops an untouched
 * one. The reset signal marks a whole new result, currentChanged a cursor move, and rowChanged a
 * change of the current row's values or state.
 */
#include "data/query.h"

#include "core/error.h"
#include "data/connection.h"
#include "data/values.h"

#include <algorithm>

namespace korimo {
namespace {

// Nulls equal only nulls. Any pair of Int, LongLong or Double compares as double, so 3 matches
// 3.0; any other pair compares as text, so the string "3" matches the integer 3.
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

// currentValue returns a reference, so the null it gives for a bad cursor or column has to outlive
// the call.
const QVariant& nullValue()
{
    static const QVariant null;
    return null;
}

} // namespace

Query::Query(Connection& connection, QObject* parent) : QObject(parent), connection_(&connection)
{
    connection_->attach(this);
}

Query::~Query()
{
    // detachFromConnection() clears connection_, so a query whose connection let it go does not
    // call back into it.
    if (connection_ != nullptr)
        connection_->detach(this);
}

void Query::setSql(const QString& sql)
{
    // close() posts a pending change first, so switching the statement never drops a typed value
    // silently.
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
    // The cursor starts on row 0, or at -1 when the result is empty; bof_ is always set, and eof_
    // only when there are no rows.
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    emit reset();
}

void Query::close()
{
    if (!isOpen())
        return;
    // If the pending post throws, nothing below runs and the query stays open with its buffer
    // intact.
    checkBrowseMode();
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
    // While inserting, the unposted new row is in rows_ but not counted: 5 stored rows plus a new
    // one give 5.
    return state_ == State::Insert ? n - 1 : n;
}

int Query::recNo() const
{
    if (!isOpen() || rows_.empty() || state_ == State::Insert)
        return -1;
    // PaintScope stores a 0-based row here, so painting row 2 makes recNo() answer 3.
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
    // On an empty result this leaves current_ at -1 with both bof_ and eof_ set.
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
    // On the last row, next() keeps current_, sets eof_ and emits nothing, so a loop on !eof()
    // ends after the last row.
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
        // On the first row, prior() does not move and only sets bof_.
        bof_ = true;
    }
}

void Query::moveTo(int index)
{
    ensureBrowsable();
    // In Edit or Insert, a move to the same index still goes on, so the pending row is posted or
    // dropped.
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
    // An out-of-range index is clamped (10 on 4 rows gives 3), and unlike next() and prior() the
    // edge flags follow the landing row.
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
    // The new row holds a null for each column and rowid 0 until it is posted.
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
    // On an empty result the new row goes at 0; otherwise it takes the current row's index and
    // pushes that row down by one.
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
    // A second edit() does nothing, so saved_row_ keeps the values from before the first one.
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    if (rows_.empty()) {
        append();
        return;
    }
    // The copy is what cancel() restores the row to.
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
    // The first setValue in Browse starts an edit implicitly, so saved_row_ is taken before
    // anything is overwritten.
    if (state_ == State::Browse)
        edit();
    rows_[static_cast<size_t>(current_)].values[static_cast<size_t>(column)] = v;
    // These marks record which columns were set since edit or append began; post() clears them.
    changed_[static_cast<size_t>(column)] = true;
    modified_ = true;
    emit rowChanged();
}

const QVariant& Query::currentValue(int column) const
{
    // A closed query, empty cursor or bad column gives the shared null instead of raising.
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
    // The check runs before anything is written; if it throws, state_, modified_ and the row stay
    // as they were.
    if (post_check_)
        post_check_(*this);
    if (state_ == State::Edit)
        postEdit();
    else
        postInsert();
    // State and marks are reset only after the write has returned without raising.
    state_ = State::Browse;
    modified_ = false;
    changed_.assign(names_.size(), false);
    emit rowChanged();
}

void Query::cancel()
{
    if (state_ == State::Edit) {
        rows_[static_cast<size_t>(current_)] = saved_row_;
        state_ = State::Browse;
        modified_ = false;
        emit rowChanged();
    } else if (state_ == State::Insert) {
        // Cancelling an insert removes the new row from the buffer; nothing was stored for it.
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
    // An unposted new row is only dropped; no delete statement runs for it.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (rows_.empty())
        throw Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    if (!isUpdatable())
        throw Error(QStringLiteral("Cannot modify a read-only dataset"));
    // Cancelling first puts the row's values back as they were read, which deleteStoredRow uses to
    // find the stored row.
    if (state_ == State::Edit)
        cancel();
    // The stored row is deleted before the buffer row is erased, so if the delete raises, the
    // buffer is unchanged.
    deleteStoredRow(rows_[static_cast<size_t>(current_)]);
    rows_.erase(rows_.begin() + current_);
    // The cursor keeps its index and so lands on the next row; deleting the last of 3 rows (index
    // 2) leaves index 1 current.
    current_ = rows_.empty() ? -1 : std::min(current_, static_cast<int>(rows_.size()) - 1);
    bof_ = current_ <= 0;
    eof_ = current_ == static_cast<int>(rows_.size()) - 1;
    emit currentChanged();
    emit rowChanged();
}

void Query::checkBrowseMode()
{
    if (state_ == State::Edit || state_ == State::Insert) {
        // A changed row is posted, which may throw; an untouched one is cancelled, and a new
        // untouched row is dropped with it.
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
    // "id; day" splits into two names that are trimmed below; the number of values must equal the
    // number of names.
    const QStringList keys = keyFields.split(QLatin1Char(';'));
    if (keys.size() != values.size())
        throw Error(QStringLiteral("Locate: %1 key values for %2 key fields").arg(values.size()).arg(keys.size()));
    std::vector<int> columns;
    for (const QString& k : keys)
        columns.push_back(fieldByName(k.trimmed()).column());
    // The first row that matches, in buffer order, becomes current; with no match the cursor stays
    // where checkBrowseMode left it.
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
    // Names compare case-insensitively, and the first column with a duplicate name wins.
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
    // Any index out of range gives an invalid QVariant, which displayText shows as empty text.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= fieldCount())
        return {};
    return rows_[static_cast<size_t>(row)].values[static_cast<size_t>(column)];
}

QString Query::displayText(int row, int column) const
{
    const QVariant v = value(row, column);
    if (v.isNull())
        return {};
    // A string is shown as it is, even in a numeric column.
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    switch (fieldType(column)) {
    case FieldType::DateTime: return dateText(v.toDouble());
    case FieldType::Float: return floatText(v.toDouble());
    // For other column types, a double is formatted as a float and anything else as an integer.
    default: return v.typeId() == QMetaType::Double ? floatText(v.toDouble()) : QString::number(v.toLongLong());
    }
}

} // namespace korimo
