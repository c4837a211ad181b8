/*
 * Writes what the analysis found in one cycle as the text of the cells, in the order
 * findingColumns names them. findingCells builds a whole row from the smaller formatters, which
 * other views can call one by one. Each formatter reads only the CycleAnalysis, plus the date
 * writer the caller passes for the ovulation date, so a cycle reads alike wherever it is shown.
 * Missing values show either 未检出 or a dash. The fertile window's cell gives the stored reason
 * instead.
 */
#include "analysis/findings_text.h"

#include "analysis/cycle_chart.h"

#include <QLocale>

namespace korimo::analysis {
namespace {

const QString kNotApplicable = QStringLiteral("—");

QString unitText(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C");
}

QString hundredthsText(std::int64_t value)
{
    // Hundredths become two decimals in the default locale: 42 gives 0.42, or 0,42 where a comma
    // is the decimal mark.
    return QLocale().toString(static_cast<double>(value) / 100.0, 'f', 2);
}

} // namespace

QStringList findingColumns()
{
    return {QStringLiteral("升温日"),       QStringLiteral("覆盖线"),     QStringLiteral("排卵日(估计)"),
            QStringLiteral("高温期天数"),   QStringLiteral("双相"),       QStringLiteral("温差"),
            QStringLiteral("易孕期(估计)"), QStringLiteral("易孕期同房"), QStringLiteral("不计体温"),
            QStringLiteral("提示")};
}

QString notFound()
{
    return QStringLiteral("未检出");
}

QString cycleLengthText(std::optional<int> days, const CycleAnalysis& cycle)
{
    const QString text = days ? QString::number(*days) : QString();
    // Its 天数 is still a plan, or there is none yet: the statistics leave it out of the lengths.
    return cycle.running ? text + QStringLiteral("(进行中)") : text;
}

QString highPhaseText(const CycleAnalysis& cycle)
{
    if (!cycle.shift)
        return notFound();
    const QString days = QString::number(cycle.shift->daysAfterShift);
    return cycle.running ? days + QStringLiteral("(进行中)") : days;
}

QString differenceText(const CycleAnalysis& cycle)
{
    if (!cycle.figures.differenceHundredths)
        return kNotApplicable;
    return hundredthsText(*cycle.figures.differenceHundredths) + u' ' + unitText(cycle.unit);
}

QString fertileWindowText(const CycleAnalysis& cycle)
{
    // Without a window the cell gives the reason the analysis stored, which may be empty.
    if (!cycle.fertileWindow)
        return cycle.noFertileWindow;
    const FertileWindow& w = *cycle.fertileWindow;
    const QString days = QStringLiteral("第%1至%2天").arg(w.firstDay).arg(w.lastDay);
    return w.predicted ? days + QStringLiteral("（按以往周期估计）") : days;
}

QString disturbedDaysText(const CycleAnalysis& cycle)
{
    if (cycle.disturbedDays.empty())
        return {};
    QStringList days;
    for (const int d : cycle.disturbedDays)
        days << QString::number(d);
    // Days 5 and 6 give 第5、6天.
    return QStringLiteral("第%1天").arg(days.join(u'、'));
}

QString intercourseInWindowText(const CycleAnalysis& cycle)
{
    if (!cycle.fertileWindow)
        return {};
    return QStringLiteral("易孕期同房 %1 次").arg(cycle.fertileWindow->intercourseDays);
}

QStringList findingCells(const CycleAnalysis& cycle, const std::function<QString(double)>& date)
{
    QStringList cells;
    if (cycle.shift) {
        const TemperatureShift& s = *cycle.shift;
        cells << QString::number(s.firstHigherDay) << coverlineText(s) << date(s.ovulationDate);
    } else {
        cells << notFound() << notFound() << notFound();
    }
    // The three cells above and the seven here must keep findingColumns' order of ten columns.
    cells << highPhaseText(cycle) << phasesText(cycle.figures.phases) << differenceText(cycle)
          << fertileWindowText(cycle)
          << (cycle.fertileWindow ? QStringLiteral("%1次").arg(cycle.fertileWindow->intercourseDays) : kNotApplicable)
          << disturbedDaysText(cycle) << cycle.figures.notes.join(u'；');
    return cells;
}

} // namespace korimo::analysis
