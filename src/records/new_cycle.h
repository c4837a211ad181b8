#pragma once

#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace korimo::records {

struct CycleContext;

// What "新周期" asks and the refusals it gives.
inline const QString kAskFirstDay = QStringLiteral("新周期的第一天（月经来潮的那一天）：");
inline const QString kFirstDayInTheFuture = QStringLiteral("新周期的第一天不能晚于今天！");
QString firstDayTooEarlyMessage(const QDate& previousStart);

// A new cycle's length when no ended cycle tells a better one.
inline constexpr int kDefaultCycleLength = 28;

// What "新周期" did, for the message that tells the user.
struct NewCycle {
    qint64 id = 0;
    QDate start;
    int days = 0;
    // The cycle before it, when it ran into the new one and was shortened.
    std::optional<int> previousDays; // its new 天数
    int movedDays = 0;               // its day records that moved into the new cycle
};
QString newCycleMessage(const NewCycle& made);

// "新周期": a period began on firstDay. Refuses a first day after today or on or before the latest
// cycle's start, with a message, changing nothing. Otherwise, in one transaction: a cycle that
// runs into the new one ends the day before it, and each of its day records that leaves it holding
// anything (a reading, a flag other than "－", a remark) moves into the new cycle's day of the same
// date; the new cycle gets the expected length (the rounded average 天数 of the six latest ended
// cycles, 28 without any), made longer when a moved day needs it, one day record per day as
// "保存周期" makes them, and 月经 "√" on its first day. Then the cycles list is read again with the
// new cycle current, the cycle is drawn and its first day made current, and the user is told what
// was done.
std::optional<NewCycle> startNewCycle(QWidget* parent, const CycleContext& context, const QDate& firstDay,
                                      const QDate& today);

} // namespace korimo::records
