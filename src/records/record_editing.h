#pragma once

#include <QString>

class QWidget;

namespace korimo {

class Query;

namespace records {

inline const QString kYes = QStringLiteral("√");
inline const QString kNo = QStringLiteral("－"); // full-width hyphen-minus, U+FF0D

// The click toggle of the flag columns: in the column 月经 or 同房 the current day's flag turns
// "√" into "－" and back; other text, the empty one included, stays as it is. Nothing is stored
// here (the grid stores the day when it is left). An empty or closed list is left alone: a row
// begun here would belong to no cycle.
void toggleFlag(Query& records, const QString& fieldName);

// The mark of a disturbed reading on the current day (core/disturbed_reading.h): whether its 备注
// carries it, and setting or taking it away. The toggle stores the day at once, as the marking
// is a command of its own; an empty or closed list is left alone.
bool isMarkedDisturbed(Query& records);
void toggleDisturbedMark(Query& records);

// "保存记录": stores the current day (an unchanged one is stored unchanged). Does nothing on an
// empty or closed list.
void saveRecord(Query& records);

// The rule for a text typed into the records grid, before it goes into the current day: a 体温
// in neither body range is refused (an Error whose message names both ranges), one in the other
// unit than the cycle's other readings is asked about (false when the user answers No). Other
// columns, the empty text, 0 and text that is no number pass: the field's own parsing decides.
bool acceptTypedValue(QWidget* parent, const Query& records, const QString& fieldName, const QString& text);

// The records grid takes typing only while a stored cycle is current and the working data is on.
bool recordsReadOnly(qint64 currentCycleId, bool demonstration);

} // namespace records
} // namespace korimo
