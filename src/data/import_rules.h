#pragma once

#include <QString>
#include <QVariant>

namespace korimo {

// What a file from outside may hold: only values that Korimo itself could have written, so that a
// restored file never leaves the program unable to save a cycle, to draw one or to count them.
// Values that the grids once took in (a reading outside the body ranges, a cycle not saved yet
// without a start or a length, a cycle shortened or emptied of its length in the grid, which keeps
// its day records until it is saved) are Korimo's own and pass.

// Ids pass through floating point (the grids, the chart, the analysis), which holds whole numbers
// exactly only below 2^53; the engine's own highest id must leave room for the next one.
inline constexpr qint64 kIdLimit = 9007199254740992; // 2^53

enum class ValueRule {
    Any,         // a remark, a note
    Id,          // present, from 1 (no day record of the program reaches a cycle 0) to below kIdLimit
    Flag,        // absent, empty, "√" or "－"
    DayNumber,   // present, 1 to 100 whatever its cycle's 天数 is now (a length changed in the
                 // grid leaves the day records as they were until the cycle is saved)
    Days,        // absent, or 1 to 100
    Date,        // absent, or a day of the years 1900 to 2200
    Temperature, // absent, or a finite number from -1000 to 1000
};

// Why the value breaks the rule, in the words the user reads after "原因：", or an empty text when
// it keeps to it. `where` names the row ("第3个周期"), `column` the column ("天数"). The value is
// already of its column's declared type (or null).
QString brokenRule(ValueRule rule, const QVariant& value, const QString& where, const QString& column);

} // namespace korimo
