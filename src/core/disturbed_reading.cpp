/*
 * Recognises, adds and strips a fixed prefix on a remark, skipping any leading characters that
 * QChar::isSpace accepts.
 */
#include "core/disturbed_reading.h"

namespace korimo {
namespace {

qsizetype blanksBefore(const QString& remark)
{
    qsizetype at = 0;
    while (at < remark.size() && remark[at].isSpace())
        ++at;
    return at;
}

} // namespace

QString disturbedMark()
{
    return QStringLiteral("【不计】");
}

bool isDisturbed(const QString& remark)
{
    return QStringView(remark).mid(blanksBefore(remark)).startsWith(disturbedMark());
}

QString withDisturbedMark(const QString& remark)
{
    return isDisturbed(remark) ? remark : disturbedMark() + remark;
}

QString withoutDisturbedMark(const QString& remark)
{
    if (!isDisturbed(remark))
        return remark;
    // The blanks and the mark are cut together, so the text after the mark keeps its own leading
    // spaces.
    return remark.mid(blanksBefore(remark) + disturbedMark().size());
}

} // namespace korimo
