/*
 * Renders the doctor's report as a PDF and runs the export command. writeReport first lays out
 * every page (the overview pages, then each chosen cycle's pages built by layoutOf), so each
 * footer can give the total. It then paints each page: a frame, an optional chart, and the placed
 * cells, texts and samples, all through a Page that scales millimetres to device pixels.
 * exportPdfCommand asks which cycles to include, reads and analyses the whole file, builds the PDF
 * in memory, and only then writes the bytes to the chosen path. A cancel at any point leaves no
 * file.
 */
#include "analysis/cycle_report.h"

#include "analysis/csv_export.h"
#include "analysis/cycle_chart.h"
#include "analysis/findings_text.h"
#include "analysis/report_choice.h"
#include "analysis/report_layout.h"
#include "analysis/report_overview.h"
#include "analysis/report_samples.h"
#include "core/error.h"
#include "data/cycle_store.h"
#include "data/values.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/free_memory.h"
#include "platform/progress_window.h"

#include <QBuffer>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace korimo::analysis {
namespace {

using namespace report;

const QString kNotFound = QStringLiteral("未检出");
const QString kNone = QStringLiteral("无");
const QString kTitle = QStringLiteral("Korimo 基础体温报告");
const QString kYes = QStringLiteral("√");
const QColor kExplanationColour(80, 80, 80);

QString number(double value, int decimals)
{
    // Uses the default locale, so the decimal separator follows the user's settings; with '.' as
    // separator, number(28.46, 1) gives "28.5".
    return QLocale().toString(value, 'f', decimals);
}

QString unitText(TemperatureUnit unit)
{
    return unit == TemperatureUnit::Fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C");
}

QString headingOf(const CycleRecord& c)
{
    // A missing 起始日期 or 天数 prints as "无" in its place, e.g. "周期：无起，28天".
    return QStringLiteral("周期：%1起，%2天")
        .arg(c.startDate ? dateText(*c.startDate) : kNone, c.days ? QString::number(*c.days) : kNone);
}

// The period the report covers: from the first to the last 起始日期 (the cycles come by it).
QString periodOf(std::span<const CycleRecord> cycles, std::span<const std::size_t> chosen)
{
    // Uses min and max rather than the first and last of `chosen`, so the period is right whatever
    // order the indexes come in.
    std::optional<double> first;
    std::optional<double> last;
    for (const std::size_t i : chosen) {
        const CycleRecord& c = cycles[i];
        // A cycle without 起始日期 adds nothing to the period; if no chosen cycle has one, the "无"
        // text is returned.
        if (!c.startDate)
            continue;
        first = first ? std::min(*first, *c.startDate) : *c.startDate;
        last = last ? std::max(*last, *c.startDate) : *c.startDate;
    }
    if (!first)
        return QStringLiteral("周期起始日期：无");
    return QStringLiteral("周期起始日期：%1 至 %2").arg(dateText(*first), dateText(*last));
}

// What the cycle's own records hold, for the doctor who reads the table less closely.
QString cycleSummary(const CycleRecord& cycle, TemperatureUnit unit)
{
    int readings = 0;
    double lowest = 0;
    double highest = 0;
    int menstruation = 0;
    int intercourse = 0;
    for (const DayRecord& d : cycle.records) {
        // Only temperatures that isReading accepts count; the first such reading sets both the
        // lowest and the highest.
        if (d.temperature && isReading(*d.temperature)) {
            lowest = readings == 0 ? *d.temperature : std::min(lowest, *d.temperature);
            highest = readings == 0 ? *d.temperature : std::max(highest, *d.temperature);
            ++readings;
        }
        // Menstruation and intercourse count every day marked exactly "√", whether or not it has a
        // temperature.
        menstruation += d.menstruation == kYes ? 1 : 0;
        intercourse += d.intercourse == kYes ? 1 : 0;
    }
    const QString flags = QStringLiteral("月经%1天，同房%2天。").arg(menstruation).arg(intercourse);
    // With no readings, lowest and highest are still 0, so the line gives only the flags.
    if (readings == 0)
        return QStringLiteral("本周期：没有体温记录；") + flags;
    // arg(int) fills %1; the three-string arg then fills %2, %3 and both occurrences of %4 with
    // the unit.
    return QStringLiteral("本周期：记录体温%1天，最低%2 %4，最高%3 %4；")
               .arg(readings)
               .arg(floatText(lowest), floatText(highest), unitText(unit))
        + flags;
}

QStringList dayCells(const DayRecord& d)
{
    // Six cells in the order of dayTable's columns; a missing date or temperature leaves its cell
    // empty.
    return {QString::number(d.day),
            d.date ? dateText(*d.date) : QString(),
            d.temperature ? floatText(*d.temperature) : QString(),
            d.menstruation,
            d.intercourse,
            d.remark};
}

// analysisLines(), with the high phase of a running cycle marked as the days so far.
QStringList shiftLines(const ShiftAnalysis& analysis, bool dated, bool running)
{
    if (!analysis.shift)
        return {QStringLiteral("升温日：%1　覆盖线：%1").arg(kNotFound),
                QStringLiteral("排卵日(估计)：%1　高温期天数：%1").arg(kNotFound)};
    const TemperatureShift& s = *analysis.shift;
    const QString coverline = QStringLiteral("覆盖线：") + coverlineText(s);
    QString after = QStringLiteral("高温期天数：%1天").arg(s.daysAfterShift);
    if (running)
        after += QStringLiteral("(进行中)");
    // Without a start date there is no calendar date to print, so the ovulation estimate is left
    // out and the second line holds only the day count.
    if (!dated)
        return {QStringLiteral("升温日：第%1天　").arg(s.firstHigherDay) + coverline, after};
    return {QStringLiteral("升温日：第%1天（%2）　").arg(s.firstHigherDay).arg(dateText(s.firstHigherDate)) + coverline,
            QStringLiteral("排卵日(估计)：%1　").arg(dateText(s.ovulationDate)) + after};
}

// The day records, 备注 reading from the left in what the other columns leave.
ReportTable dayTable(const CycleRecord& cycle, TemperatureUnit unit)
{
    ReportTable t;
    t.columns = {{QStringLiteral("序号"), 10},
                 {QStringLiteral("日期"), 22},
                 {QStringLiteral("体温(%1)").arg(unitText(unit)), 17},
                 {QStringLiteral("月经"), 10},
                 {QStringLiteral("同房"), 10},
                 {QStringLiteral("备注"), 0, Qt::AlignLeft}};
    t.rows.reserve(cycle.records.size());
    for (const DayRecord& d : cycle.records)
        t.rows.push_back(dayCells(d));
    // Text shown in place of the rows when the cycle has no day records.
    t.noRows = QStringLiteral("没有体温记录");
    return t;
}

// The analysis of a cycle in words: the shift, then what a doctor reads, the fertile window, the
// marked readings and the notes.
std::vector<ColumnText> analysisTexts(const CycleRecord& cycle, const CycleAnalysis& analysis)
{
    std::vector<ColumnText> texts;
    // A running cycle's high phase is the days so far.
    const QStringList lines = shiftLines(analysis, cycle.startDate.has_value(), analysis.running);
    for (qsizetype i = 0; i < lines.size(); ++i)
        texts.push_back({lines[i], report::font(10.5, true), Qt::black, i == 0 ? 4.0 : 0.0, true});
    const QString window = fertileWindowText(analysis);
    QStringList figures{QStringLiteral("双相：") + phasesText(analysis.figures.phases),
                        QStringLiteral("温差：") + differenceText(analysis), QStringLiteral("易孕期(估计)：") + window};
    // The intercourse count appears only when a fertile window was estimated; otherwise the window
    // text stands alone.
    if (analysis.fertileWindow)
        figures << QStringLiteral("易孕期同房：%1次").arg(analysis.fertileWindow->intercourseDays);
    texts.push_back({figures.join(QStringLiteral("　")), report::font(10), Qt::black, 1, true});
    if (!analysis.disturbedDays.empty())
        texts.push_back({QStringLiteral("不计体温：") + disturbedDaysText(analysis)
                             + QStringLiteral("（标有“【不计】”，判定时不计）"),
                         report::font(10), Qt::black, 0, true});
    // The notes are joined with '；' into one bold line, in the order CycleFigures lists them.
    if (!analysis.figures.notes.isEmpty())
        texts.push_back({QStringLiteral("提示：") + analysis.figures.notes.join(u'；'), report::font(10, true),
                         Qt::black, 0, true});
    return texts;
}

CycleLayout layoutOf(const CycleRecord& cycle, const CycleAnalysis& analysis, const CycleStatistics& statistics)
{
    constexpr double kGap = 2.5;
    CycleLayout l;
    l.heading = headingOf(cycle);
    l.column = analysisTexts(cycle, analysis);
    const QStringList lines = statisticsLines(statistics);
    for (qsizetype i = 0; i < lines.size(); ++i)
        l.column.push_back({(i == 0 ? QStringLiteral("全部周期　") : QStringLiteral("　　　　　")) + lines[i],
                            report::font(9.5), Qt::black, i == 0 ? kGap : 0, true});
    // The 说明 line appears only when the cycle has a note.
    if (!cycle.note.isEmpty())
        l.column.push_back({QStringLiteral("说明：") + cycle.note, report::font(10), Qt::black, kGap, true});
    l.column.push_back({cycleSummary(cycle, analysis.unit), report::font(9.5), Qt::black, kGap, false});
    l.column.push_back({chartLegend(), report::font(8.5), kExplanationColour, kGap, false});
    l.column.push_back({methodText(), report::font(8.5), kExplanationColour, 1, false});
    l.table = dayTable(cycle, analysis.unit);
    return l;
}

// Millimetres on the page to the writer's device pixels.
class Page {
public:
    // 25.4 mm to the inch, so at the report's 300 dpi one millimetre is about 11.81 device pixels.
    Page(QPainter& painter, double dotsPerInch) : painter_(painter), scale_(dotsPerInch / 25.4) { }
    QRectF rect(const QRectF& mm) const
    {
        return QRectF(mm.left() * scale_, mm.top() * scale_, mm.width() * scale_, mm.height() * scale_);
    }
    QRectF rect(double left, double top, double width, double height) const
    {
        return rect(QRectF(left, top, width, height));
    }
    double pixelsPerMm() const { return scale_; }
    QPainter& painter() { return painter_; }

private:
    QPainter& painter_;
    double scale_;
};

void drawFrame(Page& page, const QString& period, const QString& made, int number, int count)
{
    QPainter& p = page.painter();
    p.setPen(Qt::black);
    // The header band runs from kHeaderTop to 1 mm above the header rule; title, period and date
    // share it, told apart by their alignment.
    const QRectF header = page.rect(kMargin, kHeaderTop, kFullWidth, kHeaderRule - kHeaderTop - 1);
    p.setFont(report::font(10, true));
    p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, kTitle);
    p.setFont(report::font(9));
    p.drawText(header, Qt::AlignHCenter | Qt::AlignVCenter, period);
    p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, made);
    p.drawText(page.rect(kMargin, kFooterTop, kFullWidth, 5), Qt::AlignHCenter | Qt::AlignVCenter,
               QStringLiteral("第 %1 页，共 %2 页").arg(number).arg(count));
    // A pen of width 0 is Qt's cosmetic pen, one device pixel wide, so the rules stay thin at 300
    // dpi.
    p.setPen(QPen(QColor(150, 150, 150), 0));
    p.drawLine(page.rect(kMargin, kHeaderRule, kFullWidth, 0).topLeft(),
               page.rect(kMargin, kHeaderRule, kFullWidth, 0).topRight());
    p.drawLine(page.rect(kMargin, kFooterRule, kFullWidth, 0).topLeft(),
               page.rect(kMargin, kFooterRule, kFullWidth, 0).topRight());
}

// The cycle's chart as the draw command draws it, as wide as on the screen and as high as its
// place on the page, with the unit of the temperature axis over it, beside the title.
void drawChart(Page& page, Chart& chart, const QRectF& mm, const CycleRecord& cycle, const CycleAnalysis& analysis)
{
    // Keeps the default width and takes the page box's proportions for the height: a 180 × 90 mm
    // box gives a chart half as high as it is wide, rounded to whole pixels.
    chart.resize(Chart::kDefaultWidth, static_cast<int>(std::lround(Chart::kDefaultWidth * mm.height() / mm.width())));
    drawCycle(chart, cycle, analysis);
    // The report is printed, often in black and white.
    chart.setMarkStyle(ChartMarkStyle::Legible);
    const QRect target = page.rect(mm).toRect();
    QPainter& p = page.painter();
    chart.paint(p, target);
    // sx and sy map chart pixels to page pixels, so a rectangle from the chart's own layout can be
    // placed on the page.
    const double sx = static_cast<double>(target.width()) / chart.width();
    const double sy = static_cast<double>(target.height()) / chart.height();
    const QRect title = chart.titleRect();
    // The unit label sits in the title's row, from 6 chart pixels in from the left to 12 pixels
    // short of where the title starts.
    const QRectF unit(target.left() + 6 * sx, target.top() + title.top() * sy, (title.left() - 12) * sx,
                      title.height() * sy);
    p.setPen(QColor(0, 0, 255));
    p.setFont(report::font(8.5, true));
    p.drawText(unit, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("体温(%1)").arg(unitText(analysis.unit)));
}

// The painter's state is set only where it changes: every change is written into the page.
void drawPage(Page& page, const ReportPage& content)
{
    QPainter& p = page.painter();
    QVector<QRectF> frames;
    frames.reserve(static_cast<qsizetype>(content.cells.size()));
    for (const PlacedCell& cell : content.cells) {
        frames << page.rect(cell.rect);
        // Header fills are drawn before any border, so the borders drawn next stay visible over
        // them.
        if (cell.header)
            p.fillRect(frames.back(), QColor(225, 233, 242));
    }
    p.setPen(QPen(QColor(150, 150, 150), 0));
    p.setBrush(Qt::NoBrush);
    // All cell borders are drawn in one call with a grey cosmetic pen and no fill.
    p.drawRects(frames);
    for (std::size_t i = 0; i < content.texts.size(); ++i) {
        const PlacedText& text = content.texts[i];
        if (i == 0 || text.color != content.texts[i - 1].color)
            p.setPen(text.color);
        if (i == 0 || text.font != content.texts[i - 1].font)
            p.setFont(text.font);
        // Each text is drawn into its own millimetre rectangle scaled to pixels, with the
        // alignment its layout gave.
        p.drawText(page.rect(text.rect), static_cast<int>(text.alignment), text.text);
    }
    for (const PlacedSample& sample : content.samples)
        drawChartSample(p, page.rect(sample.rect), sample.sample, page.pixelsPerMm());
}

} // namespace

QStringList analysisLines(const ShiftAnalysis& analysis, bool dated)
{
    return shiftLines(analysis, dated, false);
}

QString analysisLine(const ShiftAnalysis& analysis, bool dated)
{
    return analysisLines(analysis, dated).join(QStringLiteral("　"));
}

QStringList statisticsLines(const CycleStatistics& s, bool withNextStart)
{
    // A missing statistic prints as "无"; a present one goes through the given formatter.
    const auto or_none = [](const auto& value, auto&& text) { return value ? text(*value) : kNone; };
    // Averages show one decimal, e.g. 28.46 as "28.5天"; shortest and longest are whole days.
    const auto days = [](double v) { return number(v, 1) + QStringLiteral("天"); };
    const auto whole = [](int v) { return QString::number(v) + QStringLiteral("天"); };
    QString shifts = QStringLiteral("检出升温的周期：%1个　平均高温期天数：%2")
                         .arg(QString::number(s.cyclesWithShift), or_none(s.averageDaysAfterShift, days));
    if (withNextStart)
        shifts += QStringLiteral("　估计下次周期开始：")
            + or_none(s.expectedNextStart, [](double d) { return dateText(d); });
    return {QStringLiteral("周期数：%1　平均天数：%2　最短：%3　最长：%4")
                .arg(QString::number(s.count), or_none(s.averageDays, days), or_none(s.shortestDays, whole),
                     or_none(s.longestDays, whole)),
            shifts};
}

void writeReport(QIODevice& device, std::span<const CycleRecord> cycles, const FileAnalysis& analysis,
                 std::span<const std::size_t> chosen, const QDate& madeOn, platform::WorkSteps* steps)
{
    // A4 landscape with no margins at 300 dpi; every position is then given in millimetres and
    // scaled by Page.
    QPdfWriter writer(&device);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(kTitle);
    writer.setCreator(QStringLiteral("Korimo"));
    const int count = static_cast<int>(chosen.size());

    // Laid out first, so that every page can say how many there are. Each cycle's page knows the
    // cycle by its place in the report.
    std::vector<ReportPage> pages;
    {
        const TextLines lines(&writer);
        if (steps != nullptr)
            steps->stage(QStringLiteral("正在排版报告：已完成%1个周期，共%2个"), count);
        // Overview pages come first; each cycle's pages are appended after them.
        pages = layOutOverview(lines, overviewLayout(cycles, analysis, chosen));
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            const std::size_t i = chosen[k];
            // The cycle is given its place k in the report, not its index in `cycles`; the
            // painting loop maps it back through `chosen`.
            std::vector<ReportPage> cyclePages = layOutCycle(
                lines, layoutOf(cycles[i], analysis.cycles[i], analysis.statistics), k);
            std::move(cyclePages.begin(), cyclePages.end(), std::back_inserter(pages));
            // During layout, progress counts the cycles laid out so far, from 1 to `count`.
            platform::stepOrStop(steps, static_cast<int>(k) + 1);
        }
    }

    QPainter painter;
    // If the painter cannot start on the writer, nothing has been drawn and an Error is thrown.
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("无法写入报告"));
    Page page(painter, writer.resolution());
    const QString period = periodOf(cycles, chosen);
    const QString made = QStringLiteral("制作日期：") + dateText(toDateTimeValue(madeOn));
    Chart chart;
    // Sized to its default before use; drawChart then resizes it for each cycle's page.
    chart.resize(Chart::kDefaultWidth, Chart::kDefaultHeight);
    if (steps != nullptr)
        steps->stage(QStringLiteral("正在写入报告：已完成%1个周期，共%2个"), count);
    for (std::size_t n = 0; n < pages.size(); ++n) {
        // The first page already exists once the painter begins; each later page needs its own
        // newPage.
        if (n > 0)
            writer.newPage();
        // Let go of each page once it is drawn: freeing all of them at the end would hold the
        // window up for a while.
        const ReportPage content = std::exchange(pages[n], ReportPage());
        drawFrame(page, period, made, static_cast<int>(n) + 1, static_cast<int>(pages.size()));
        if (content.chart) {
            // content.cycle is the place in the report, so `chosen` turns it back into the index
            // used by both `cycles` and `analysis.cycles`.
            const std::size_t i = chosen[content.cycle];
            drawChart(page, chart, *content.chart, cycles[i], analysis.cycles[i]);
        }
        drawPage(page, content);
        // The overview of many cycles runs to dozens of pages before the first cycle's: the
        // windows repaint between them too.
        const bool cycleDone = !content.overview
            && (n + 1 == pages.size() || pages[n + 1].overview || pages[n + 1].cycle != content.cycle);
        if (content.overview)
            platform::stepOrStop(steps, 0);
        else if (cycleDone)
            platform::stepOrStop(steps, static_cast<int>(content.cycle) + 1);
    }
    if (!painter.end())
        throw Error(QStringLiteral("无法写入报告"));
    // Reports every cycle once more after end(), because ending the painter also takes time.
    platform::stepOrStop(steps, count); // ending wrote what the pages share: the windows repaint
}

std::vector<std::size_t> everyCycle(std::size_t count)
{
    std::vector<std::size_t> all(count);
    // Fills 0, 1, 2, … in order, so the report keeps the file's cycle order.
    std::iota(all.begin(), all.end(), std::size_t{0});
    return all;
}

void exportPdfCommand(QWidget* parent, Connection& connection, std::span<const std::int64_t> selected)
{
    const platform::FreeMemoryWhenDone freeWhenDone;
    platform::Dialogs& dialogs = platform::dialogs();
    // Stops before any dialog when the file has no cycles at all.
    if (CycleStore(connection).cycleCount() == 0) {
        dialogs.message(parent, QStringLiteral("没有周期数据，无需导出！"));
        return;
    }
    const std::optional<ReportCycles> which = askReportCycles(parent, connection, selected);
    if (!which)
        return;
    // Stops when the chosen range holds no cycles, before the user is asked for a file name.
    if (cyclesIn(connection, *which) == 0) {
        dialogs.message(parent, QStringLiteral("所选范围内没有周期，无需导出！"));
        return;
    }
    const QString target = withSuffix(
        dialogs.saveFile(parent, QStringLiteral("PDF文件(*.pdf)|*.pdf"), QStringLiteral("基础体温报告.pdf")),
        QStringLiteral(".pdf"));
    // An empty path means the save dialog was cancelled; mayWrite can also refuse the path, and
    // either case returns with nothing written.
    if (target.isEmpty() || !mayWrite(parent, target))
        return;
    // The report is made in memory first: a failure or a cancel while drawing leaves no file at all.
    std::vector<std::size_t> chosen;
    try {
        // The progress window lives only inside the try block, so it closes before the success
        // message or a return on cancel.
        platform::ProgressWindow progress(parent, QStringLiteral("导出PDF"));
        const std::vector<CycleRecord> cycles = readCycleRecords(connection, &progress);
        chosen = reportedCycles(cycles, *which);
        // Every cycle of the file is analysed: the notes and the prediction depend on the others.
        std::vector<CycleDays> days;
        days.reserve(cycles.size());
        for (const CycleRecord& c : cycles)
            days.push_back(cycleDaysOf(c));
        // Dates are passed to the analysis as day values from platform::today().
        const FileAnalysis analysis = analyseCycles(days, toDateTimeValue(platform::today()));
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        // The PDF goes into the `pdf` byte array, so a cancel during drawing leaves nothing on
        // disk.
        writeReport(buffer, cycles, analysis, chosen, platform::today(), &progress);
        // Only a finished PDF reaches the target file, written through writeFileAtomically and
        // with progress still reported.
        platform::writeFileAtomically(target, [&](QIODevice& file) { writeExport(file, pdf, &progress); });
    } catch (const platform::WorkCancelled&) {
        return;
    }
    // The count is the number of cycles chosen for the report, not the number of cycles in the
    // file.
    dialogs.message(parent, QStringLiteral("报告导出成功：%1个周期。").arg(chosen.size()));
}

} // namespace korimo::analysis
