#pragma once

#include <QDate>
#include <QString>

namespace korimo {

// Date-time values are stored and computed as the classic desktop-database date-time: a count of
// days since 1899-12-30, the fraction being the time of day. Adding n gives the date n days later.
double toDateTimeValue(const QDate& date);
QDate toDate(double dateTime);

// Texts as the grids show them and as the user types them, in the system's short date format
// (the default QLocale, so tests can fix it). A two-digit year in the locale's format is shown with
// four digits: years of health records should never be ambiguous.
QString dateText(double dateTime);
// Accepts the short date format and the year-first forms Chinese users write (2026年12月9日,
// 2026.12.9, 2026/12/9, 2026-12-09: core/typed_text.h), in half-width or full-width digits. Blanks
// around the text are ignored. False when the text is not a date.
bool parseDate(const QString& text, double* dateTime);

// The shortest decimal that reads back as the same double: 36.5, 36.55, 37.
QString floatText(double value);
// Parses a float in the default locale's notation, or else in the C notation; full-width digits
// and signs, "．" and "。" are read as their half-width forms, and a comma is the point where that
// makes a body temperature (core/typed_text.h). Thousands separators are refused. False on failure.
bool parseFloat(const QString& text, double* value);
// Parses a whole number with an optional sign, in half-width or full-width digits. False on failure.
bool parseInteger(const QString& text, qint64* value);

} // namespace korimo
