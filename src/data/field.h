#pragma once

#include <QString>

namespace korimo {

class Query;

enum class FieldType { Integer, Float, Text, DateTime };

// One column of the current row of a query, as read and written by name.
class Field {
public:
    Field(Query* query, int column) : query_(query), column_(column) { }

    const QString& name() const;
    int column() const { return column_; }
    FieldType type() const;
    bool isNull() const;

    // A null reads as 0, 0.0, "" and 0.0.
    qint64 asInteger() const;
    double asFloat() const;
    QString asText() const; // integer in decimal, float shortest, date-time as short date
    double asDateTime() const;

    // Writing puts a browsing query into the edit state first.
    void setAsInteger(qint64 value);
    void setAsFloat(double value);
    void setAsDateTime(double value);
    // Parses by the column's type; empty text stores null. A text that does not parse raises
    // "'%s' is not a valid integer value for field '%s'", "... floating point value ..." or
    // "'%s' is not a valid date and time", and the column keeps its value.
    void setAsText(const QString& text);
    void clear();

private:
    Query* query_;
    int column_;
};

} // namespace korimo
