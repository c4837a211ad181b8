/*
 * Reads and writes one column of its query's current row, converting between the stored QVariant
 * and the caller's type according to the column's FieldType. Reads turn a null into zero or an
 * empty text. Text that must be a number or date is parsed, and an Error is thrown when the parse
 * fails. Writes convert the value into what the column's type stores before handing it to the
 * query. Field holds no value of its own: every call goes through query_, so it always sees the
 * row the query is on now.
 */
#include "data/field.h"

#include "core/error.h"
#include "data/query.h"
#include "data/values.h"

#include <cmath>

namespace korimo {

const QString& Field::name() const
{
    return query_->fieldName(column_);
}

FieldType Field::type() const
{
    return query_->fieldType(column_);
}

bool Field::isNull() const
{
    return query_->currentValue(column_).isNull();
}

qint64 Field::asInteger() const
{
    const QVariant& v = query_->currentValue(column_);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    // A double is rounded to the nearest integer in the default rounding mode, not truncated: 3.7
    // gives 4, and 2.5 gives 2.
    if (v.typeId() == QMetaType::Double)
        return static_cast<qint64>(std::nearbyint(v.toDouble()));
    // Any other stored value, such as the text "42", is parsed as an integer; if it does not
    // parse, the text is named in the Error.
    qint64 parsed = 0;
    if (!parseInteger(v.toString(), &parsed))
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(v.toString()));
    return parsed;
}

double Field::asFloat() const
{
    const QVariant& v = query_->currentValue(column_);
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        double parsed = 0.0;
        if (!parseFloat(v.toString(), &parsed))
            throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(v.toString()));
        return parsed;
    }
    return v.toDouble();
}

QString Field::asText() const
{
    const QVariant& v = query_->currentValue(column_);
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // A stored number is formatted by the column's type. A date-time column holds a double, which
    // dateText shows.
    switch (type()) {
    case FieldType::DateTime: return dateText(v.toDouble());
    case FieldType::Float: return floatText(v.toDouble());
    case FieldType::Integer:
        // An integer column that happens to hold a double shows the fraction rather than losing
        // it.
        return v.typeId() == QMetaType::Double ? floatText(v.toDouble()) : QString::number(v.toLongLong());
    case FieldType::Text: break;
    }
    return v.typeId() == QMetaType::Double ? floatText(v.toDouble()) : v.toString();
}

double Field::asDateTime() const
{
    const QVariant& v = query_->currentValue(column_);
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString) {
        double parsed = 0.0;
        if (!parseDate(v.toString(), &parsed))
            throw Error(QStringLiteral("'%1' is not a valid date and time").arg(v.toString()));
        return parsed;
    }
    return v.toDouble();
}

void Field::setAsInteger(qint64 value)
{
    // Float and DateTime columns store a double, a Text column stores the decimal text, and an
    // Integer column keeps the qint64 as it is.
    if (type() == FieldType::Float || type() == FieldType::DateTime)
        query_->setValue(column_, static_cast<double>(value));
    else if (type() == FieldType::Text)
        query_->setValue(column_, QString::number(value));
    else
        query_->setValue(column_, value);
}

void Field::setAsFloat(double value)
{
    // An integer column gets the rounded value: 2.6 is stored as 3.
    if (type() == FieldType::Integer)
        query_->setValue(column_, static_cast<qint64>(std::nearbyint(value)));
    else if (type() == FieldType::Text)
        query_->setValue(column_, floatText(value));
    else
        query_->setValue(column_, value);
}

void Field::setAsDateTime(double value)
{
    if (type() == FieldType::Text)
        query_->setValue(column_, dateText(value));
    else
        query_->setValue(column_, value);
}

void Field::setAsText(const QString& text)
{
    // A Text column takes the text as given, blank or not. Other types treat whitespace-only text
    // as empty.
    if (type() == FieldType::Text) {
        query_->setValue(column_, text);
        return;
    }
    // Empty text clears a number or date; anything else must parse, or the column keeps its value.
    if (text.trimmed().isEmpty()) {
        query_->setValue(column_, QVariant());
        return;
    }
    switch (type()) {
    case FieldType::Integer: {
        qint64 v = 0;
        if (!parseInteger(text, &v))
            throw Error(QStringLiteral("'%1' is not a valid integer value for field '%2'").arg(text, name()));
        query_->setValue(column_, v);
        return;
    }
    case FieldType::Float: {
        double v = 0.0;
        if (!parseFloat(text, &v))
            throw Error(QStringLiteral("'%1' is not a valid floating point value for field '%2'").arg(text, name()));
        query_->setValue(column_, v);
        return;
    }
    case FieldType::DateTime: {
        double v = 0.0;
        if (!parseDate(text, &v))
            throw Error(QStringLiteral("'%1' is not a valid date and time").arg(text));
        query_->setValue(column_, v);
        return;
    }
    case FieldType::Text: break;
    }
}

void Field::clear()
{
    // Stores null, just as blank text does in a non-text column.
    query_->setValue(column_, QVariant());
}

} // namespace korimo
