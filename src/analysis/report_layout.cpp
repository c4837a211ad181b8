#include "analysis/report_layout.h"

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

const QFont kTableFont = report::font(9);
const QFont kTableHeaderFont = report::font(9, true);
const QFont kHeadingFont = report::font(13, true);
// The columns of the day table but the last, which takes the rest of the width.
constexpr double kColumnWidths[] = {10, 22, 17, 10, 10};
constexpr double kCellPadding = kRowHeight / 6;
// The chart is at least as high as on the screen, for its width, and grows into what the texts
// under it leave free, up to a height where the curve is still one picture.
constexpr double kLowestChart = kLeftWidth * Chart::kDefaultHeight / Chart::kDefaultWidth;
constexpr double kHighestChart = 110;
// Rounding of millimetres must not push the last row of a full page over.
constexpr double kSlack = 1e-6;

// The text with every line break as the one a text layout breaks at.
QString withLineSeparators(const QString& text)
{
    QString t = text;
    t.remove(u'\r');
    t.replace(u'\n', QChar::LineSeparator);
    return t;
}

QString withoutTrailingBlanks(QString line)
{
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
        line.chop(1);
    return line;
}

double columnWidth(std::size_t column, double tableWidth)
{
    if (column < std::size(kColumnWidths))
        return kColumnWidths[column];
    double used = 0;
    for (const double w : kColumnWidths)
        used += w;
    return tableWidth - used;
}

// Lays out the pages of one cycle, one page at a time.
class CyclePages {
public:
    CyclePages(const TextLines& lines, const CycleLayout& cycle, std::size_t index)
        : lines_(lines), cycle_(cycle), index_(index), spacing_(lines.lineSpacing(kTableFont))
    {
        for (const ColumnText& text : cycle.column)
            if (!text.text.isEmpty())
                column_.push_back({&text, lines.wrap(text.text, text.font, kLeftWidth), 0});
    }

    std::vector<ReportPage> pages()
    {
        std::vector<ReportPage> result;
        bool first = true;
        while (first || columnRunsOn() || row_ < cycle_.rows.size()) {
            ReportPage page;
            page.cycle = index_;
            page.texts.push_back({QRectF(kMargin, kHeadingTop, kFullWidth, 8),
                                  first ? cycle_.heading : cycle_.heading + QStringLiteral("（续）"), kHeadingFont,
                                  Qt::black, Qt::AlignLeft | Qt::AlignVCenter});
            const bool withColumn = first || columnRunsOn();
            double top = kBodyTop;
            if (first) {
                const double chart = chartHeight();
                page.chart = QRectF(kMargin, kBodyTop, kLeftWidth, chart);
                top += chart;
            }
            if (withColumn)
                placeColumn(page, top);
            const double left = withColumn ? kTableLeft : kMargin;
            placeTable(page, left, kPageWidth - kMargin - left, first);
            result.push_back(std::move(page));
            first = false;
        }
        return result;
    }

private:
    struct ColumnLines {
        const ColumnText* text;
        std::vector<TextLines::Line> lines;
        std::size_t placed;
    };

    double chartHeight() const
    {
        double texts = 0;
        for (const ColumnLines& c : column_)
            texts += c.text->spaceBefore + lines_.lineSpacing(c.text->font) * static_cast<double>(c.lines.size());
        return std::clamp(kBodyBottom - kBodyTop - texts, kLowestChart, kHighestChart);
    }

    bool columnRunsOn() const
    {
        return std::any_of(column_.begin() + static_cast<std::ptrdiff_t>(next_text_), column_.end(),
                           [](const ColumnLines& c) { return c.text->required && c.placed < c.lines.size(); });
    }

    void placeColumn(ReportPage& page, double top)
    {
        for (; next_text_ < column_.size(); ++next_text_) {
            ColumnLines& c = column_[next_text_];
            const double spacing = lines_.lineSpacing(c.text->font);
            const double before = top > kBodyTop && c.placed == 0 ? c.text->spaceBefore : 0;
            if (!c.text->required) {
                // Helpful, not needed: whole where it fits, or not at all.
                if (top + before + spacing * static_cast<double>(c.lines.size()) > kBodyBottom + kSlack)
                    continue;
            }
            top += before;
            for (; c.placed < c.lines.size(); ++c.placed) {
                if (top + spacing > kBodyBottom + kSlack)
                    return; // the rest runs on to the next page
                page.texts.push_back({QRectF(kMargin, top, kLeftWidth, spacing),
                                      withoutTrailingBlanks(c.lines[c.placed].text), c.text->font, c.text->color,
                                      Qt::AlignLeft | Qt::AlignVCenter});
                top += spacing;
            }
        }
    }

    void placeTable(ReportPage& page, double left, double width, bool first)
    {
        placeRow(page, left, width, kBodyTop, cycle_.tableColumns, {}, true);
        double top = kBodyTop + kRowHeight;
        if (cycle_.rows.empty()) {
            if (first)
                page.texts.push_back(
                    {QRectF(left, top, width, kRowHeight), cycle_.noRows, kTableFont, Qt::black, Qt::AlignCenter});
            return;
        }
        bool placedOne = false;
        while (row_ < cycle_.rows.size()) {
            const QStringList& cells = rest_ ? *rest_ : cycle_.rows[row_];
            std::vector<std::vector<TextLines::Line>> wrapped;
            std::size_t count = 1;
            for (qsizetype c = 0; c < cells.size(); ++c) {
                wrapped.push_back(lines_.wrap(cells[c], kTableFont,
                                              columnWidth(static_cast<std::size_t>(c), width) - 2 * kCellPadding));
                count = std::max(count, wrapped.back().size());
            }
            const double height = kRowHeight + spacing_ * static_cast<double>(count - 1);
            if (top + height <= kBodyBottom + kSlack) {
                placeRow(page, left, width, top, cells, wrapped, false);
                top += height;
                rest_.reset();
                ++row_;
                placedOne = true;
                continue;
            }
            if (placedOne)
                return; // the row starts the next page
            // Higher than a whole page: as many lines as fit here, the rest on the next page.
            const auto fit = static_cast<std::size_t>(
                std::max(1.0, std::floor((kBodyBottom + kSlack - top - kRowHeight) / spacing_) + 1));
            QStringList rest;
            for (std::size_t c = 0; c < wrapped.size(); ++c) {
                const QString text = withLineSeparators(cells[static_cast<qsizetype>(c)]);
                rest << (wrapped[c].size() > fit ? text.mid(wrapped[c][fit].start) : QString());
                wrapped[c].resize(std::min(wrapped[c].size(), fit));
            }
            placeRow(page, left, width, top, cells, wrapped, false);
            rest_ = rest;
            return;
        }
    }

    // A row's frames and lines; a header row has one line per cell, as given.
    void placeRow(ReportPage& page, double left, double width, double top, const QStringList& cells,
                  const std::vector<std::vector<TextLines::Line>>& wrapped, bool header)
    {
        std::size_t count = 1;
        for (const auto& w : wrapped)
            count = std::max(count, w.size());
        const double height = kRowHeight + spacing_ * static_cast<double>(count - 1);
        double x = left;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const double w = columnWidth(static_cast<std::size_t>(c), width);
            page.cells.push_back({QRectF(x, top, w, height), header});
            const Qt::Alignment alignment = (c == cells.size() - 1 && !header ? Qt::AlignLeft : Qt::AlignHCenter)
                | Qt::AlignVCenter;
            const QRectF first(x + kCellPadding, top + (kRowHeight - spacing_) / 2, w - 2 * kCellPadding, spacing_);
            if (header) {
                page.texts.push_back({first, cells[c], kTableHeaderFont, Qt::black, alignment});
            } else {
                const auto& lines = wrapped[static_cast<std::size_t>(c)];
                for (std::size_t i = 0; i < lines.size(); ++i)
                    page.texts.push_back({first.translated(0, spacing_ * static_cast<double>(i)),
                                          withoutTrailingBlanks(lines[i].text), kTableFont, Qt::black, alignment});
            }
            x += w;
        }
    }

    const TextLines& lines_;
    const CycleLayout& cycle_;
    std::size_t index_;
    double spacing_; // of the table's lines
    std::vector<ColumnLines> column_;
    std::size_t next_text_ = 0;
    std::size_t row_ = 0;
    std::optional<QStringList> rest_; // what a split row still has to show
};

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
    return CyclePages(lines, cycle, index).pages();
}

} // namespace korimo::analysis
