/*
 * Converts between QDate and the stored date-time number, a count of days since 1899-12-30, and
 * between typed text and dates, floats and integers in the default QLocale. Each parser first maps
 * full-width characters to half-width and trims blanks. On failure it returns false and leaves the
 * output untouched.
 */
#include "data/values.h"

#include "core/typed_text.h"

#include <QLocale>

#include <cmath>

namespace korimo {
namespace {

const QDate& epoch()
{
    // 1900-01-01 gives 2.0, and 1899-12-29 gives -1.0.
    static const QDate day0(1899, 12, 30);
    return day0;
}

// The locale's short date format, with a two-digit year widened to four digits.
QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "d/M/yy" becomes "d/M/yyyy"; a format that already has "yyyy" is left alone, since replacing
    // inside it would double it.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

} // namespace

double toDateTimeValue(const QDate& date)
{
    return static_cast<double>(epoch().daysTo(date));
}

QDate toDate(double dateTime)
{
    // Floor drops the time of day and rounds negatives downward: -0.5 gives 1899-12-29, where
    // truncation would give day 0.
    return epoch().addDays(static_cast<qint64>(std::floor(dateTime)));
}

QString dateText(double dateTime)
{
    return QLocale().toString(toDate(dateTime), shortDateFormat());
}

bool parseDate(const QString& text, double* dateTime)
{
    const QString t = halfWidthText(text).trimmed();
    if (t.isEmpty())
        return false;
    // The locale's own format is tried second, so a two-digit year typed as the locale writes it
    // still parses.
    for (const QString& f : {shortDateFormat(), QLocale().dateFormat(QLocale::ShortFormat)}) {
        const QDate d = QLocale().toDate(t, f);
        if (d.isValid()) {
            *dateTime = toDateTimeValue(d);
            return true;
        }
    }
    const QDate d = yearFirstDate(t);
    if (!d.isValid())
        return false;
    *dateTime = toDateTimeValue(d);
    return true;
}

QString floatText(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', QLocale::FloatingPointShortest);
}

bool parseFloat(const QString& text, double* value)
{
    const QString t = halfWidthText(text).trimmed();
    if (t.isEmpty())
        return false;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = locale.toDouble(t, &ok);
    if (!ok) {
        // The point of the C notation, which "。" also gives, where the locale has a comma; and a
        // comma where it makes a body temperature.
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        v = c.toDouble(decimalText(t), &ok);
    }
    // Rejects infinities and NaN, which parsing can accept as numbers.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool parseInteger(const QString& text, qint64* value)
{
    const QString t = halfWidthText(text).trimmed();
    bool ok = false;
    // An empty text fails here, and so does a value outside qint64. Base 10 keeps a leading zero
    // decimal.
    const qint64 v = t.toLongLong(&ok, 10);
    if (!ok)
        return false;
    *value = v;
    return true;
}

} // namespace korimo
