/*
 * Turns the chart's current state into words for whoever cannot see it. describeCurve joins the
 * title, the cycle's start and length, a summary of the line series, the ▲ and ★ days of the point
 * series and whatever overlay is set, always in that order. Every piece ends in "。" or is empty,
 * so the pieces are concatenated without separators.
 */
#include "curve/curve_description.h"

#include "chart/chart.h"
#include "data/values.h"

#include <QStringList>

#include <algorithm>

namespace korimo {
namespace {

const QString kTitle = QStringLiteral("基础体温曲线图：");

// Days print without trailing zeros: 14.0 gives "14" and 14.5 gives "14.5".
QString dayText(double day)
{
    return QString::number(day);
}

// "第 1、2、3 天": the days whose marker has this label, in day order.
QString markedDays(const ChartSeries& markers, const QString& label)
{
    QStringList days;
    for (int i = 0; i < markers.count(); ++i)
        if (markers.point(i).label == label)
            days << dayText(markers.point(i).x);
    // Empty when no marker carries the label, which is how markersText drops that section.
    return days.isEmpty() ? QString() : QStringLiteral("第 %1 天").arg(days.join(QStringLiteral("、")));
}

QString readingsText(const ChartSeries& line)
{
    if (line.count() == 0)
        return QStringLiteral("没有体温记录。");
    // Seeded from the first point rather than from 0, so both ends are real readings: 36.4, 36.2
    // and 36.7 give a lowest of 36.2 and a highest of 36.7.
    double lowest = line.point(0).y;
    double highest = lowest;
    for (int i = 1; i < line.count(); ++i) {
        lowest = std::min(lowest, line.point(i).y);
        highest = std::max(highest, line.point(i).y);
    }
    return QStringLiteral("体温 %1 个，最低 %2，最高 %3。")
        .arg(line.count())
        .arg(floatText(lowest), floatText(highest));
}

QString markersText(const ChartSeries& markers)
{
    const QString menstruation = markedDays(markers, QStringLiteral("▲"));
    const QString intercourse = markedDays(markers, QStringLiteral("★"));
    // With neither label present, one sentence stands in for both sections.
    if (menstruation.isEmpty() && intercourse.isEmpty())
        return QStringLiteral("没有标记月经或同房的日子。");
    QString text;
    if (!menstruation.isEmpty())
        text += QStringLiteral("▲ 月经：") + menstruation + QStringLiteral("。");
    if (!intercourse.isEmpty())
        text += QStringLiteral("★ 同房：") + intercourse + QStringLiteral("。");
    return text;
}

QString overlayText(const ChartOverlay& overlay)
{
    QStringList parts;
    // Without its own label, the level is written to two decimals: 36.5 becomes "覆盖线 36.50".
    if (overlay.level)
        parts << (overlay.levelLabel.isEmpty() ? QStringLiteral("覆盖线 ") + QString::number(*overlay.level, 'f', 2)
                                               : overlay.levelLabel);
    if (overlay.day)
        parts << QStringLiteral("升温日为第 %1 天").arg(dayText(*overlay.day));
    if (overlay.fertileBand)
        parts << QStringLiteral("%1为第 %2 至 %3 天")
                     .arg(overlay.fertileBand->label.isEmpty() ? QStringLiteral("易孕期") : overlay.fertileBand->label,
                          dayText(overlay.fertileBand->firstDay), dayText(overlay.fertileBand->lastDay));
    for (const ChartDayLine& line : overlay.dayLines)
        parts << QStringLiteral("%1为第 %2 天").arg(line.label, dayText(line.day));
    if (!overlay.hollowDays.empty()) {
        QStringList days;
        for (const int day : overlay.hollowDays)
            days << dayText(day);
        parts << QStringLiteral("第 %1 天的体温标为不计，画成空心点").arg(days.join(QStringLiteral("、")));
    }
    // An empty overlay adds nothing, so the description then ends after the markers.
    return parts.isEmpty() ? QString() : parts.join(QStringLiteral("，")) + QStringLiteral("。");
}

} // namespace

QString describeCurve(const DrawnCycle& cycle, const Chart& chart)
{
    return kTitle
        + QStringLiteral("起始日期 %1，天数 %2。")
              .arg(cycle.start.toString(QStringLiteral("yyyy年M月d日")))
              .arg(cycle.days)
        + readingsText(chart.lineSeries()) + markersText(chart.pointSeries()) + overlayText(chart.overlay());
}

QString noCurveDescription()
{
    return kTitle + QStringLiteral("还没有绘制曲线。");
}

} // namespace korimo
