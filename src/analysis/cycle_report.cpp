#include "analysis/cycle_report.h"

#include "analysis/csv_export.h"
#include "analysis/cycle_chart.h"
#include "chart/chart_output.h"
#include "core/error.h"
#include "data/values.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "platform/dialogs.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTextOption>

#include <algorithm>

namespace korimo::analysis {
namespace {

const QString kNotFound = QStringLiteral("未检出");
const QString kNone = QStringLiteral("无");

// The page in millimetres: A4 landscape, the chart and the texts on the left, the day table on
// the right, where 40 rows and the header fit at a size that still reads well.
constexpr double kPageWidth = 297;
constexpr double kMargin = 12;
constexpr double kLeftWidth = 176;
constexpr double kTableLeft = kMargin + kLeftWidth + 8;
constexpr double kTableWidth = kPageWidth - kMargin - kTableLeft;
constexpr double kHeadingTop = kMargin;
constexpr double kBodyTop = kMargin + 14;
constexpr double kTableHeight = 172;

QString number(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

QFont reportFont(double points, bool bold = false)
{
    QFont f = platform::lookFont(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Millimetres on the page to the writer's device pixels.
class Page {
public:
    Page(QPainter& painter, double dotsPerInch) : painter_(painter), scale_(dotsPerInch / 25.4) {}
    QRectF rect(double left, double top, double width, double height) const
    {
        return QRectF(left * scale_, top * scale_, width * scale_, height * scale_);
    }
    QPainter& painter() { return painter_; }

private:
    QPainter& painter_;
    double scale_;
};

QString headingOf(const CycleRecord& c, bool continued)
{
    QString text = QStringLiteral("周期：%1起，%2天").arg(c.startDate ? dateText(*c.startDate) : kNone,
                                                   c.days ? QString::number(*c.days) : kNone);
    if (!c.note.isEmpty())
        text += QStringLiteral("　说明：") + c.note;
    if (continued)
        text += QStringLiteral("（续）");
    return text;
}

void drawHeading(Page& page, const CycleRecord& cycle, bool continued)
{
    QPainter& p = page.painter();
    p.setPen(Qt::black);
    p.setFont(reportFont(9));
    p.drawText(page.rect(kMargin, kHeadingTop, kPageWidth - 2 * kMargin, 5), Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("Korimo 基础体温报告"));
    p.setFont(reportFont(13, true));
    p.drawText(page.rect(kMargin, kHeadingTop, kLeftWidth + 60, 9), Qt::AlignLeft | Qt::AlignTop,
               headingOf(cycle, continued));
}

void drawChartAndTexts(Page& page, const CycleRecord& cycle, const ShiftAnalysis& analysis,
                       const CycleStatistics& statistics)
{
    Chart chart;
    chart.resize(Chart::kDefaultWidth, Chart::kDefaultHeight);
    drawCycle(chart, cycle, analysis);
    const double chartHeight = kLeftWidth * Chart::kDefaultHeight / Chart::kDefaultWidth;
    chart.paint(page.painter(), page.rect(kMargin, kBodyTop, kLeftWidth, chartHeight).toRect());

    QPainter& p = page.painter();
    double top = kBodyTop + chartHeight + 6;
    p.setPen(Qt::black);
    p.setFont(reportFont(11, true));
    p.drawText(page.rect(kMargin, top, kLeftWidth, 8), Qt::AlignLeft | Qt::AlignVCenter, analysisLine(analysis));
    top += 14;
    p.setFont(reportFont(10));
    for (const QString& line : statisticsLines(statistics)) {
        p.drawText(page.rect(kMargin, top, kLeftWidth, 6), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += 7;
    }
}

QStringList tableColumns()
{
    return {QStringLiteral("序号"), QStringLiteral("日期"), QStringLiteral("体温"), QStringLiteral("月经"),
            QStringLiteral("同房"), QStringLiteral("备注")};
}

QStringList tableRow(const DayRecord& d)
{
    return {QString::number(d.day), d.date ? dateText(*d.date) : QString(),
            d.temperature ? floatText(*d.temperature) : QString(), d.menstruation, d.intercourse, d.remark};
}

void drawTableRow(Page& page, double top, double height, const QStringList& cells, bool header)
{
    static constexpr double widths[] = {10, 24, 14, 10, 10, 0}; // the remark takes the rest
    QPainter& p = page.painter();
    const QFontMetricsF metrics(p.font(), p.device());
    double left = kTableLeft;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const double width = widths[c] > 0 ? widths[c] : kTableLeft + kTableWidth - left;
        const QRectF cell = page.rect(left, top, width, height);
        if (header)
            p.fillRect(cell, QColor(225, 233, 242));
        p.setPen(QPen(QColor(150, 150, 150), 0));
        p.drawRect(cell);
        p.setPen(Qt::black);
        const QRectF text = cell.adjusted(cell.height() / 6, 0, -cell.height() / 6, 0);
        QTextOption option(Qt::AlignVCenter | (c == cells.size() - 1 && !header ? Qt::AlignLeft : Qt::AlignHCenter));
        option.setWrapMode(QTextOption::NoWrap);
        p.drawText(text, metrics.elidedText(cells[c], Qt::ElideRight, text.width()), option);
        left += width;
    }
}

void drawDayTable(Page& page, std::span<const DayRecord> days)
{
    const double rowHeight = kTableHeight / (kReportRowsPerPage + 1);
    page.painter().setFont(reportFont(9, true));
    drawTableRow(page, kBodyTop, rowHeight, tableColumns(), true);
    page.painter().setFont(reportFont(9));
    double top = kBodyTop + rowHeight;
    for (const DayRecord& d : days) {
        drawTableRow(page, top, rowHeight, tableRow(d), false);
        top += rowHeight;
    }
    if (days.empty())
        page.painter().drawText(page.rect(kTableLeft, top, kTableWidth, rowHeight), Qt::AlignCenter,
                                QStringLiteral("没有体温记录"));
}

// The pages of one cycle: the first with the chart, then as many as its table still needs.
void drawCyclePages(QPdfWriter& writer, Page& page, const CycleRecord& cycle, const ShiftAnalysis& analysis,
               const CycleStatistics& statistics, bool first)
{
    const std::span<const DayRecord> days(cycle.records);
    std::size_t from = 0;
    do {
        if (!first)
            writer.newPage();
        first = false;
        const std::size_t count = std::min<std::size_t>(kReportRowsPerPage, days.size() - from);
        drawHeading(page, cycle, from > 0);
        if (from == 0)
            drawChartAndTexts(page, cycle, analysis, statistics);
        drawDayTable(page, days.subspan(from, count));
        from += count;
    } while (from < days.size());
}

} // namespace

QString analysisLine(const ShiftAnalysis& analysis)
{
    if (!analysis.shift)
        return QStringLiteral("升温日：%1　覆盖线：%1　排卵日(估计)：%1　高温期天数：%1").arg(kNotFound);
    const TemperatureShift& s = *analysis.shift;
    return QStringLiteral("升温日：第%1天（%2）　覆盖线：%3　排卵日(估计)：%4　高温期天数：%5天")
        .arg(s.firstHigherDay)
        .arg(dateText(s.firstHigherDate), coverlineText(s), dateText(s.ovulationDate))
        .arg(s.daysAfterShift);
}

QStringList statisticsLines(const CycleStatistics& s)
{
    const auto or_none = [](const auto& value, auto&& text) { return value ? text(*value) : kNone; };
    const auto days = [](double v) { return number(v, 1) + QStringLiteral("天"); };
    const auto whole = [](int v) { return QString::number(v) + QStringLiteral("天"); };
    return {QStringLiteral("周期数：%1　平均天数：%2　最短：%3　最长：%4")
                .arg(QString::number(s.count), or_none(s.averageDays, days), or_none(s.shortestDays, whole),
                     or_none(s.longestDays, whole)),
            QStringLiteral("检出升温的周期：%1个　平均高温期天数：%2　预计下次周期开始：%3")
                .arg(QString::number(s.cyclesWithShift), or_none(s.averageDaysAfterShift, days),
                     or_none(s.expectedNextStart, [](double d) { return dateText(d); }))};
}

void writeReport(QIODevice& device, std::span<const CycleRecord> cycles, const FileAnalysis& analysis)
{
    QPdfWriter writer(&device);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Korimo 基础体温报告"));
    writer.setCreator(QStringLiteral("Korimo"));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Cannot write the report"));
    Page page(painter, writer.resolution());
    for (std::size_t i = 0; i < cycles.size(); ++i)
        drawCyclePages(writer, page, cycles[i], analysis.cycles[i], analysis.statistics, i == 0);
    if (!painter.end())
        throw Error(QStringLiteral("Cannot write the report"));
}

void exportPdfCommand(QWidget* parent, Connection& connection)
{
    platform::Dialogs& dialogs = platform::dialogs();
    std::vector<CycleRecord> cycles = readCycleRecords(connection);
    if (cycles.empty()) {
        dialogs.message(parent, QStringLiteral("没有周期数据，无需导出！"));
        return;
    }
    const QString target = withSuffix(
        dialogs.saveFile(parent, QStringLiteral("PDF文件(*.pdf)|*.pdf"), QStringLiteral("基础体温报告.pdf")),
        QStringLiteral(".pdf"));
    if (target.isEmpty() || !mayWrite(parent, target))
        return;
    std::vector<CycleDays> days;
    days.reserve(cycles.size());
    for (const CycleRecord& c : cycles)
        days.push_back(cycleDaysOf(c));
    const FileAnalysis analysis = analyseCycles(days, toDateTimeValue(platform::today()));
    // The report is made in memory first: a failure while drawing then leaves no file at all.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    writeReport(buffer, cycles, analysis);
    chart::replaceFile(target, [&](QIODevice& file) { chart::writeAll(file, pdf); });
    dialogs.message(parent, QStringLiteral("报告导出成功：%1个周期。").arg(cycles.size()));
}

} // namespace korimo::analysis
