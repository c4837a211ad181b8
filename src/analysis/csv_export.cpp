#include "analysis/csv_export.h"

#include "analysis/csv.h"
#include "chart/chart_output.h"
#include "data/values.h"
#include "platform/dialogs.h"

#include <QFileInfo>

namespace korimo::analysis {
namespace {

QString isoDate(const std::optional<double>& dateTime)
{
    return dateTime ? toDate(*dateTime).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QStringList cycleFields(const CycleRecord& c)
{
    return {QString::number(c.id), isoDate(c.startDate), c.days ? QString::number(*c.days) : QString(),
            c.note};
}

QStringList dayFields(const DayRecord& d)
{
    return {QString::number(d.day), isoDate(d.date), d.temperature ? floatText(*d.temperature) : QString(),
            d.menstruation, d.intercourse, d.remark};
}

} // namespace

QStringList csvColumns()
{
    return {QStringLiteral("编号"), QStringLiteral("起始日期"), QStringLiteral("天数"), QStringLiteral("说明"),
            QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("体温"), QStringLiteral("月经"),
            QStringLiteral("同房"), QStringLiteral("备注")};
}

QByteArray cyclesCsv(std::span<const CycleRecord> cycles)
{
    QString text = csv::record(csvColumns());
    const QStringList noDay(6);
    for (const CycleRecord& c : cycles) {
        const QStringList cycle = cycleFields(c);
        if (c.records.empty())
            text += csv::record(cycle + noDay);
        for (const DayRecord& d : c.records)
            text += csv::record(cycle + dayFields(d));
    }
    return QByteArray(csv::kByteOrderMark) + text.toUtf8();
}

QString withSuffix(const std::optional<QString>& chosen, const QString& suffix)
{
    if (!chosen || chosen->isEmpty())
        return {};
    if (chosen->endsWith(suffix, Qt::CaseInsensitive))
        return *chosen;
    return *chosen + suffix;
}

bool mayWrite(QWidget* parent, const QString& target)
{
    const QFileInfo existing(target);
    if (!existing.exists())
        return true;
    return platform::dialogs().confirm(parent, QStringLiteral("文件\"") + target
                                                   + QStringLiteral("\"已经存在，是否替换？"));
}

void exportCsvCommand(QWidget* parent, Connection& connection)
{
    platform::Dialogs& dialogs = platform::dialogs();
    const QString target = withSuffix(
        dialogs.saveFile(parent, QStringLiteral("CSV文件(*.csv)|*.csv"), QStringLiteral("体温记录.csv")),
        QStringLiteral(".csv"));
    if (target.isEmpty() || !mayWrite(parent, target))
        return;
    const std::vector<CycleRecord> cycles = readCycleRecords(connection);
    const QByteArray bytes = cyclesCsv(cycles);
    chart::replaceFile(target, [&](QIODevice& file) { chart::writeAll(file, bytes); });
    std::size_t days = 0;
    for (const CycleRecord& c : cycles)
        days += c.records.size();
    dialogs.message(parent, QStringLiteral("导出成功：%1个周期，%2条体温记录。").arg(cycles.size()).arg(days));
}

} // namespace korimo::analysis
