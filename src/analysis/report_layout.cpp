#include "analysis/report_layout.h"

#include "analysis/report_flow.h"

#include "chart/chart.h"
#include "platform/fonts.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace korimo::analysis {

QFont report::font(double points, bool bold)
{
    QFont f = platform::lookFont(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

namespace {

using namespace report;

// Made when first needed: a font made before the program has started has none of the look's
// faces.
const QFont& headingFont()
{
    static const QFont font = report::font(13, true);
    return font;
}
// The chart is at least as high as on the screen, for its width, and grows into what the texts
// under it leave free, up to a height where the curve is still one picture.
constexpr double kLowestChart = kLeftWidth * Chart::kDefaultHeight / Chart::kDefaultWidth;
constexpr double kHighestChart = 110;

// The text with every line break as the one a text layout breaks at.
QString withLineSeparators(const QString& text)
{
    QString t = text;
    t.remove(u'\r');
    t.replace(u'\n', QChar::LineSeparator);
    return t;
}

void placeHeading(ReportPage& page, const QString& heading, bool first)
{
    page.texts.push_back({QRectF(kMargin, kHeadingTop, kFullWidth, 8),
                          first ? heading : heading + QStringLiteral("（续）"), headingFont(), Qt::black,
                          Qt::AlignLeft | Qt::AlignVCenter});
}

// How a cycle's day table is fitted to its pages: the height of a one-line row, and where the table
// must end on each page (the body's bottom unless a page gives rows up to the next).
struct TableFit {
    double rowHeight = kRowHeight;
    std::vector<double> bottoms;

    double bottomOf(std::size_t page) const { return page < bottoms.size() ? bottoms[page] : kBodyBottom; }
};

// Lays out the pages of one cycle, one page at a time.
class CyclePages {
public:
    CyclePages(const TextLines& lines, const CycleLayout& cycle, std::size_t index, const TableFit& fit)
        : cycle_(cycle), index_(index), fit_(fit), column_(lines, cycle.column, kLeftWidth), table_(lines, cycle.table)
    {
        table_.setRowHeight(fit.rowHeight);
    }

    std::vector<ReportPage> pages()
    {
        std::vector<ReportPage> result;
        bool first = true;
        while (first || column_.runsOn() || !table_.done()) {
            ReportPage page;
            page.cycle = index_;
            placeHeading(page, cycle_.heading, first);
            const bool withColumn = first || column_.runsOn();
            double top = kBodyTop;
            if (first) {
                const double chart = std::clamp(kBodyBottom - kBodyTop - column_.height(), kLowestChart, kHighestChart);
                page.chart = QRectF(kMargin, kBodyTop, kLeftWidth, chart);
                top += chart;
            }
            if (withColumn)
                column_.place(page, kMargin, top, kBodyBottom);
            const double left = withColumn ? kTableLeft : kMargin;
            table_.place(page, left, kPageWidth - kMargin - left, kBodyTop, fit_.bottomOf(result.size()));
            result.push_back(std::move(page));
            first = false;
        }
        return result;
    }

    // The width of the day table on the cycle's first page.
    static double firstTableWidth() { return kPageWidth - kMargin - kTableLeft; }

private:
    const CycleLayout& cycle_;
    std::size_t index_;
    const TableFit& fit_;
    ParagraphFlow column_;
    TableFlow table_;
};

// The rows of the day table on each page, header left out: from the top of the first to the
// bottom of the last; 0 on a page without any.
std::vector<double> rowHeightsOnPages(const std::vector<ReportPage>& pages)
{
    std::vector<double> heights;
    for (const ReportPage& page : pages) {
        double top = kBodyBottom;
        double bottom = 0;
        for (const PlacedCell& cell : page.cells)
            if (!cell.header) {
                top = std::min(top, cell.rect.top());
                bottom = std::max(bottom, cell.rect.bottom());
            }
        heights.push_back(bottom > top ? bottom - top : 0);
    }
    return heights;
}

// The pages that hold rows of the day table: the first pages of the cycle, every one of them.
std::size_t tablePages(const std::vector<double>& heights)
{
    std::size_t n = 0;
    while (n < heights.size() && heights[n] > 0)
        ++n;
    return n;
}

// The row height that fits the whole table on its first page, if it is no lower than the lowest
// allowed and still holds a line of text.
std::optional<double> rowHeightForOnePage(const TextLines& lines, const CycleLayout& cycle)
{
    const TableFlow table(lines, cycle.table);
    const std::vector<double> heights = table.rowHeights(CyclePages::firstTableWidth());
    // Every row is a one-line row plus the lines it has beyond one; the header row has one.
    double extra = 0;
    for (const double h : heights)
        extra += h - kRowHeight;
    const double oneLineRows = static_cast<double>(heights.size()) + 1;
    const double rowHeight = (kBodyBottom - kBodyTop - extra) / oneLineRows;
    if (rowHeight < kRowHeight * kLowestRowScale || rowHeight < lines.lineSpacing(report::font(9)))
        return std::nullopt;
    return std::min(rowHeight, kRowHeight);
}

// The key: its title, then its entries four to a row, each a sample of the chart and its text.
constexpr double kLegendGap = 4;
constexpr int kLegendColumns = 4;
constexpr double kLegendRow = 6.5;
constexpr double kSampleWidth = 14;
constexpr double kSampleHeight = 4.5;

double legendHeight(const std::vector<LegendEntry>& legend)
{
    const auto rows = (static_cast<int>(legend.size()) + kLegendColumns - 1) / kLegendColumns;
    return kLegendRow * (rows + 1);
}

double placeLegend(ReportPage& page, const QString& title, const std::vector<LegendEntry>& legend, double top)
{
    page.texts.push_back({QRectF(kMargin, top, kFullWidth, kLegendRow), title, report::font(10, true), Qt::black,
                          Qt::AlignLeft | Qt::AlignVCenter});
    const double column = kFullWidth / kLegendColumns;
    for (std::size_t i = 0; i < legend.size(); ++i) {
        const double left = kMargin + column * static_cast<double>(i % kLegendColumns);
        const std::size_t row = i / kLegendColumns + 1; // under the title
        const double rowTop = top + kLegendRow * static_cast<double>(row);
        page.samples.push_back(
            {QRectF(left, rowTop + (kLegendRow - kSampleHeight) / 2, kSampleWidth, kSampleHeight), legend[i].sample});
        page.texts.push_back({QRectF(left + kSampleWidth + 2, rowTop, column - kSampleWidth - 3, kLegendRow),
                              legend[i].text, report::font(9.5), Qt::black, Qt::AlignLeft | Qt::AlignVCenter});
    }
    return top + legendHeight(legend);
}

} // namespace

TextLines::TextLines(QPaintDevice* device) : device_(device), pixelsPerMm_(device->logicalDpiX() / 25.4)
{
}

const QFontMetricsF& TextLines::metrics(const QFont& font) const
{
    for (const auto& [known, m] : metrics_)
        if (known == font)
            return *m;
    metrics_.emplace_back(font, std::make_unique<QFontMetricsF>(font, device_));
    return *metrics_.back().second;
}

std::vector<TextLines::Line> TextLines::wrap(const QString& text, const QFont& font, double widthMm) const
{
    if (text.isEmpty())
        return {};
    const QString t = withLineSeparators(text);
    const double width = widthMm * pixelsPerMm_;
    // Most cells fit on one line: no layout needed for them.
    if (!t.contains(QChar::LineSeparator) && metrics(font).horizontalAdvance(t) <= width)
        return {{0, t}};
    const QString key = font.key() + u'|' + QString::number(widthMm) + u'|' + t;
    if (const auto known = lines_.find(key); known != lines_.end())
        return known->second;
    std::vector<Line>& lines = lines_[key];
    QTextLayout layout(t, font, device_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines.push_back({line.textStart(), t.mid(line.textStart(), line.textLength())});
    }
    layout.endLayout();
    return lines;
}

double TextLines::lineSpacing(const QFont& font) const
{
    return metrics(font).lineSpacing() / pixelsPerMm_;
}

std::vector<ReportPage> layOutCycle(const TextLines& lines, const CycleLayout& cycle, std::size_t index)
{
    TableFit fit;
    std::vector<ReportPage> pages = CyclePages(lines, cycle, index, fit).pages();
    std::vector<double> heights = rowHeightsOnPages(pages);
    std::size_t spread = tablePages(heights);
    const auto shortLast = [&] { return spread > 1 && heights[spread - 1] < kLeastRowsOnANextPage - kSlack; };
    if (!shortLast())
        return pages;
    if (spread == 2) {
        if (const std::optional<double> lower = rowHeightForOnePage(lines, cycle)) {
            TableFit lowered;
            lowered.rowHeight = *lower;
            std::vector<ReportPage> fitted = CyclePages(lines, cycle, index, lowered).pages();
            if (tablePages(rowHeightsOnPages(fitted)) == 1)
                return fitted;
        }
    }
    // The page before the last ends its table earlier, by what the last lacks; the rows it gives
    // up may take fewer lines on the wider page, so once more if need be.
    for (int attempt = 0; attempt < 4 && shortLast(); ++attempt) {
        const std::size_t before = spread - 2;
        fit.bottoms.resize(std::max(fit.bottoms.size(), before + 1), kBodyBottom);
        fit.bottoms[before] -= kLeastRowsOnANextPage - heights[spread - 1];
        if (fit.bottoms[before] < kBodyTop + 2 * kLeastRowsOnANextPage)
            break;
        pages = CyclePages(lines, cycle, index, fit).pages();
        heights = rowHeightsOnPages(pages);
        spread = tablePages(heights);
    }
    return pages;
}

std::vector<ReportPage> layOutOverview(const TextLines& lines, const OverviewLayout& overview)
{
    std::vector<ReportPage> pages;
    TableFlow table(lines, overview.table);
    ParagraphFlow statistics(lines, overview.statistics, kFullWidth);
    ParagraphFlow notes(lines, overview.notes, kFullWidth);
    bool legendPlaced = overview.legend.empty();
    bool first = true;
    while (first || !table.done() || statistics.runsOn() || !legendPlaced || notes.runsOn()) {
        ReportPage page;
        page.overview = true;
        placeHeading(page, overview.heading, first);
        double top = kBodyTop;
        if (first || !table.done())
            top = table.place(page, kMargin, kFullWidth, kBodyTop, kBodyBottom);
        if (table.done())
            top = statistics.place(page, kMargin, top, kBodyBottom);
        if (table.done() && !statistics.runsOn() && !legendPlaced) {
            const double before = top > kBodyTop ? kLegendGap : 0;
            if (top + before + legendHeight(overview.legend) <= kBodyBottom + kSlack || top <= kBodyTop + kSlack) {
                top = placeLegend(page, overview.legendTitle, overview.legend, top + before);
                legendPlaced = true;
            } else {
                top = kBodyBottom; // the key starts the next page
            }
        }
        if (legendPlaced)
            notes.place(page, kMargin, top, kBodyBottom);
        pages.push_back(std::move(page));
        first = false;
    }
    return pages;
}

} // namespace korimo::analysis
