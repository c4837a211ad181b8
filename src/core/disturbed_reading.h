#pragma once

#include <QString>

namespace korimo {

// A reading the user marks as disturbed (a fever, a late night, alcohol) keeps its value; the mark
// is a visible prefix of the day's 备注, followed by whatever she wrote there. So the file keeps its
// columns, any program that reads the file shows the mark as plain text, and the CSV export, the
// backup and the restore carry it. Typing the prefix by hand marks the reading as well; removing
// it gives the reading back. The temperature rule leaves a marked reading out entirely.
//
// The one place that says what the mark is: the records grid sets and clears it, the analysis and
// the chart read it.

// "【不计】"
QString disturbedMark();

// Whether the remark carries the mark: it starts with it, blanks before it allowed (a typed space,
// a full-width one from a Chinese input method).
bool isDisturbed(const QString& remark);

// The remark with the mark in front; a remark that carries it already is returned as it is.
QString withDisturbedMark(const QString& remark);

// The remark without the mark (and the blanks before it); what she wrote after it is kept as it
// stands. A remark without the mark is returned as it is.
QString withoutDisturbedMark(const QString& remark);

} // namespace korimo
