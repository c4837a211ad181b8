#pragma once

#include <QChar>
#include <QDate>
#include <QString>

namespace korimo {

// Numbers and dates as a Chinese input method gives them. In its full-width mode the keys type
// "３６．４５", in Chinese punctuation the point key types "。" and the comma key "，"; a date is
// written 2026年12月9日. The grids (typing, pasting, a committed word alike) and the CSV import read
// such text through these functions, so that what one of them takes the others take too. The text
// the user typed is what messages quote; these give only what is parsed.

// The half-width text of a number or a date: the full-width forms of ASCII (U+FF01 to U+FF5E:
// digits, signs, letters, "．", "，", "／", "－") become their ASCII characters, the ideographic
// space a blank, and the ideographic full stop "。" (and its half-width form "｡") the point, as the
// key that types it is the point key. Every other character stays as it is. Not for free text: a
// remark keeps what she wrote.
QString halfWidthText(const QString& typed);
QChar halfWidthChar(QChar typed);

// A typed decimal number as the number parsers take it: its half-width text, with a comma as the
// decimal point where that makes a body temperature (core/body_temperature.h): "36,5" is 36.5 and
// "97,7" is 97.7, as a European keyboard habit or a slip of the input method writes them. A comma
// that would not make one stays a comma, and the text stays no number: "3,650" groups thousands,
// and read as 3.65 it would be a reading nobody took. The two readings never compete, as a number
// grouped in thousands is 1,000 or more and no body temperature is. Only a text with one comma
// and no point is read so.
QString decimalText(const QString& typed);

// A date written year first, as Chinese users write one: 2026年12月9日 (or 号, or with neither),
// 2026.12.9, 2026/12/9, 2026-12-09, with or without leading zeros, in half-width or full-width
// digits, blanks around the text and around 年, 月 and 日 allowed. The year has four digits and the
// separators of one date agree. An invalid QDate when the text is no such date (2026年2月30日
// included).
QDate yearFirstDate(const QString& typed);

} // namespace korimo
