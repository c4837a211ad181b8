/*
 * Checks one imported value against its column's ValueRule and returns the reason it fails in the
 * user's words, or an empty text when it passes; the helpers above brokenRule hold the date, flag
 * and cycle-length checks that several rules share.
 */
#include "data/import_rules.h"

#include "core/cycle_length.h"
#include "data/values.h"

#include <cmath>

namespace korimo {
namespace {

// Date-time values count days since 1899-12-30; these are the first day of 1900 and the day after
// the last one of 2200.
bool isStorableDate(double dateTime)
{
    // Both bounds are computed once, on the first call; afterLast is exclusive, so the last day of
    // 2200 passes and the first of 2201 fails.
    static const double first = toDateTimeValue(QDate(1900, 1, 1));
    static const double afterLast = toDateTimeValue(QDate(2201, 1, 1));
    return std::isfinite(dateTime) && dateTime >= first && dateTime < afterLast;
}

// What the flag columns hold: "√" or "－", or nothing for a day record stored without one.
bool isFlag(const QString& text)
{
    return text.isEmpty() || text == QStringLiteral("√") || text == QStringLiteral("－");
}

QString outsideCycleBounds(qint64 value, const QString& where, const QString& column)
{
    // Both bounds are inclusive: kShortestCycle and kLongestCycle themselves pass, and only a
    // value beyond them gets a message.
    if (value >= kShortestCycle && value <= kLongestCycle)
        return {};
    return QStringLiteral("%1的%2为%3，应为%4到%5。")
        .arg(where, column)
        .arg(value)
        .arg(kShortestCycle)
        .arg(kLongestCycle);
}

} // namespace

QString brokenRule(ValueRule rule, const QVariant& value, const QString& where, const QString& column)
{
    // A null value is an absent one; Id and DayNumber refuse it, and every other rule lets it
    // through.
    const bool absent = value.isNull();
    switch (rule) {
    case ValueRule::Any: return {};
    case ValueRule::Id:
        if (absent)
            return QStringLiteral("%1没有%2。").arg(where, column);
        // Zero and negative ids fail here before the upper bound is looked at.
        if (value.toLongLong() < 1)
            return QStringLiteral("%1的%2为%3，应大于0。").arg(where, column).arg(value.toLongLong());
        // The limit itself fails: 2^53 is refused, and 2^53 - 1 passes.
        if (value.toLongLong() >= kIdLimit)
            return QStringLiteral("%1的%2为%3，应小于%4。").arg(where, column).arg(value.toLongLong()).arg(kIdLimit);
        return {};
    case ValueRule::Flag:
        if (absent || isFlag(value.toString()))
            return {};
        return QStringLiteral("%1的%2为“%3”，应为“√”或“－”。").arg(where, column, value.toString());
    case ValueRule::DayNumber:
        if (absent)
            return QStringLiteral("%1没有%2。").arg(where, column);
        return outsideCycleBounds(value.toLongLong(), where, column);
    // The same bounds as DayNumber, except that an absent value passes.
    case ValueRule::Days: return absent ? QString() : outsideCycleBounds(value.toLongLong(), where, column);
    case ValueRule::Date:
        if (!absent && !isStorableDate(value.toDouble()))
            return QStringLiteral("%1的%2不在1900年到2200年之间。").arg(where, column);
        return {};
    case ValueRule::Temperature:
        // Exactly -1000 and 1000 pass, since only a magnitude above 1000 is refused.
        if (!absent && std::fabs(value.toDouble()) > 1000)
            return QStringLiteral("%1的%2为%3，应在-1000到1000之间。")
                .arg(where, column, QString::number(value.toDouble()));
        return {};
    }
    // Reached only by a value outside the listed enumerators, which is let through.
    return {};
}

} // namespace korimo
