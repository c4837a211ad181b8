/*
 * Maps full-width ASCII forms, the ideographic space and both ideographic full stops to ASCII one
 * character at a time, and builds the decimal and date readers on that mapping. decimalText tries
 * a comma as the point only when the result is a body temperature. yearFirstDate matches either
 * the 年月日 form or the separator form with one regular expression.
 */
#include "core/typed_text.h"

#include "core/body_temperature.h"

#include <QRegularExpression>

namespace korimo {
namespace {

constexpr char16_t kFirstFullWidth = 0xFF01; // "！"
constexpr char16_t kLastFullWidth = 0xFF5E;  // "～"
// The full-width block runs parallel to ASCII 0x21 to 0x7E, so subtracting this offset turns
// U+FF13 into '3' (0x33).
constexpr char16_t kFullWidthOffset = 0xFEE0;
constexpr char16_t kIdeographicSpace = 0x3000;
constexpr char16_t kIdeographicFullStop = 0x3002;          // "。"
constexpr char16_t kHalfWidthIdeographicFullStop = 0xFF61; // "｡"

} // namespace

QChar halfWidthChar(QChar typed)
{
    const char16_t u = typed.unicode();
    if (u >= kFirstFullWidth && u <= kLastFullWidth)
        return QChar(static_cast<char16_t>(u - kFullWidthOffset));
    if (u == kIdeographicSpace)
        return QChar(u' ');
    if (u == kIdeographicFullStop || u == kHalfWidthIdeographicFullStop)
        return QChar(u'.');
    return typed;
}

QString halfWidthText(const QString& typed)
{
    QString text = typed;
    for (QChar& c : text)
        c = halfWidthChar(c);
    return text;
}

QString decimalText(const QString& typed)
{
    QString text = halfWidthText(typed);
    // A second comma, or a point next to the comma, rules out the comma being the decimal point,
    // so the text is left unchanged.
    if (text.count(u',') != 1 || text.contains(u'.'))
        return text;
    QString pointed = text;
    pointed.replace(u',', u'.');
    double value = 0;
    if (parsePlainDecimal(pointed, &value) && bodyTemperatureUnit(value))
        return pointed;
    return text;
}

QDate yearFirstDate(const QString& typed)
{
    // [0-9] and not \d, which would take the digits of every script; the half-width text has
    // turned the full-width ones into these already.
    static const QRegularExpression written(
        QStringLiteral("^([0-9]{4})(?:\\s*年\\s*([0-9]{1,2})\\s*月\\s*([0-9]{1,2})\\s*[日号]?"
                       "|([-/.])([0-9]{1,2})\\4([0-9]{1,2}))$"));
    const QRegularExpressionMatch match = written.match(halfWidthText(typed).trimmed());
    if (!match.hasMatch())
        return {};
    // Group 2 is filled only by the 年月日 branch. Otherwise the month and day come from groups 5 and
    // 6, and the back-reference forces both separators to be the same.
    const bool chinese = match.capturedLength(2) > 0;
    return QDate(match.captured(1).toInt(), match.captured(chinese ? 2 : 5).toInt(),
                 match.captured(chinese ? 3 : 6).toInt());
}

} // namespace korimo
