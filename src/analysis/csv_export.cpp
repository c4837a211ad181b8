/*
 * Turns cycle records into CSV bytes and writes them to a file the user chooses. exportCsvCommand
 * asks for a path, confirms any replacement, reads every cycle under a progress window, analyses
 * the cycles, builds the text with the findings columns, and writes it through writeFileAtomically
 * in 1 MB pieces. Each day becomes one row that repeats its cycle's fields and findings. A cycle
 * with no days still gets one row, with six blank day fields. The bytes start with the UTF-8
 * byte-order mark.
 */
#include "analysis/csv_export.h"

#include "analysis/csv.h"
#include "analysis/findings_text.h"
#include "data/values.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/progress_window.h"

#include <QFileInfo>

#include <algorithm>

namespace korimo::analysis {
namespace {

QString isoDate(const std::optional<double>& dateTime)
{
    // A missing date gives an empty cell; otherwise the date is written as, for example,
    // 2020-01-01.
    return dateTime ? toDate(*dateTime).toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QStringList cycleFields(const CycleRecord& c)
{
    // The four fields line up with the first four entries of csvColumns().
    return {QString::number(c.id), isoDate(c.startDate), c.days ? QString::number(*c.days) : QString(), c.note};
}

QStringList dayFields(const DayRecord& d)
{
    // These six fields match 序号 through 备注; noDay below has the same count so the columns stay
    // aligned.
    return {QString::number(d.day), isoDate(d.date), d.temperature ? floatText(*d.temperature) : QString(),
            d.menstruation,         d.intercourse,   d.remark};
}

// The file with, when `analysis` is given, each cycle's findings after its day's fields.
QByteArray csvOf(std::span<const CycleRecord> cycles, const FileAnalysis* analysis, platform::WorkSteps* steps)
{
    // The progress stage counts cycles, and stepOrStop advances it after each cycle.
    if (steps != nullptr)
        steps->stage(QStringLiteral("正在导出：已完成%1个周期，共%2个"), static_cast<int>(cycles.size()));
    QString text = csv::record(analysis != nullptr ? csvColumns() + findingsCsvColumns() : csvColumns());
    const QStringList noDay(6);
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const CycleRecord& c = cycles[i];
        const QStringList cycle = cycleFields(c);
        // Findings are looked up by index i, so analysis->cycles must be in the same order as
        // cycles.
        const QStringList findings = analysis != nullptr
            ? findingCells(analysis->cycles[i], [&c](double d) { return c.startDate ? isoDate(d) : QString(); })
            : QStringList();
        if (c.records.empty())
            text += csv::record(cycle + noDay + findings);
        for (const DayRecord& d : c.records)
            text += csv::record(cycle + dayFields(d) + findings);
        platform::stepOrStop(steps, static_cast<int>(i) + 1);
    }
    return QByteArray(csv::kByteOrderMark) + text.toUtf8();
}

} // namespace

QStringList csvColumns()
{
    return {QStringLiteral("编号"), QStringLiteral("起始日期"), QStringLiteral("天数"), QStringLiteral("说明"),
            QStringLiteral("序号"), QStringLiteral("日期"),     QStringLiteral("体温"), QStringLiteral("月经"),
            QStringLiteral("同房"), QStringLiteral("备注")};
}

QStringList findingsCsvColumns()
{
    return findingColumns();
}

QByteArray cyclesCsv(std::span<const CycleRecord> cycles, platform::WorkSteps* steps)
{
    return csvOf(cycles, nullptr, steps);
}

QByteArray analysedCyclesCsv(std::span<const CycleRecord> cycles, const FileAnalysis& analysis,
                             platform::WorkSteps* steps)
{
    return csvOf(cycles, &analysis, steps);
}

QString withSuffix(const std::optional<QString>& chosen, const QString& suffix)
{
    // A cancelled dialog or an empty name yields an empty string, which the caller treats as a
    // stop. For example, "体温" becomes "体温.csv", while "a.CSV" is kept as is.
    if (!chosen || chosen->isEmpty())
        return {};
    if (chosen->endsWith(suffix, Qt::CaseInsensitive))
        return *chosen;
    return *chosen + suffix;
}

void writeExport(QIODevice& file, const QByteArray& bytes, platform::WorkSteps* steps)
{
    constexpr qsizetype kPiece = 1 << 20;
    // Rounds up: for 2.5 MB, (2.5M + 1M − 1) / 1M gives 3 pieces of 1, 1 and 0.5 MB. Empty bytes
    // give 0 pieces, and nothing is written.
    const auto pieces = static_cast<int>((bytes.size() + kPiece - 1) / kPiece);
    if (steps != nullptr)
        steps->stage(QStringLiteral("正在写入文件：已写入%1 MB，共%2 MB"), pieces);
    for (int i = 0; i < pieces; ++i) {
        // fromRawData views the buffer without copying it; the last piece is cut to the bytes that
        // remain.
        platform::writeAll(
            file, QByteArray::fromRawData(bytes.constData() + i * kPiece, std::min(kPiece, bytes.size() - i * kPiece)));
        platform::stepOrStop(steps, i + 1);
    }
}

bool mayWrite(QWidget* parent, const QString& target)
{
    const QFileInfo existing(target);
    if (!existing.exists())
        return true;
    return platform::dialogs().confirm(parent,
                                       QStringLiteral("文件\"") + target + QStringLiteral("\"已经存在，是否替换？"));
}

void exportCsvCommand(QWidget* parent, Connection& connection)
{
    platform::Dialogs& dialogs = platform::dialogs();
    const QString target = withSuffix(
        dialogs.saveFile(parent, QStringLiteral("CSV文件(*.csv)|*.csv"), QStringLiteral("体温记录.csv")),
        QStringLiteral(".csv"));
    // Returns before any data is read when the user gives no path or declines to replace the file.
    if (target.isEmpty() || !mayWrite(parent, target))
        return;
    // Declared outside the try block so that the day count below can use it after the progress
    // window is gone.
    std::vector<CycleRecord> cycles;
    try {
        platform::ProgressWindow progress(parent, QStringLiteral("导出CSV"));
        cycles = readCycleRecords(connection, &progress);
        const QByteArray bytes = analysedCyclesCsv(
            cycles, analyseCycleRecords(cycles, toDateTimeValue(platform::today())), &progress);
        platform::writeFileAtomically(target, [&](QIODevice& file) { writeExport(file, bytes, &progress); });
    } catch (const platform::WorkCancelled&) {
        return; // the file was never begun
    }
    std::size_t days = 0;
    // Counts the day records of all cycles for the success message.
    for (const CycleRecord& c : cycles)
        days += c.records.size();
    dialogs.message(parent, QStringLiteral("导出成功：%1个周期，%2条体温记录。").arg(cycles.size()).arg(days));
}

} // namespace korimo::analysis
