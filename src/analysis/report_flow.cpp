/*
 * Lays paragraphs and tables out across report pages, one page at a time. Each flow keeps how far
 * it got. ParagraphFlow keeps its next paragraph and the lines placed of it. TableFlow keeps its
 * next row and, for a row split across pages, the cell text still to come. The caller passes
 * place() a page's free band from top to bottom. place() adds frames and text to the ReportPage
 * and returns where it stopped. The same object is called again on a new page while anything is
 * left.
 */
#include "analysis/report_flow.h"

#include <algorithm>
#include <cmath>

namespace korimo::analysis::report {
namespace {

// Made when first needed: a font made before the program has started has none of the look's
// faces, and the report would draw its tables in whatever face the machine takes for them.
const QFont& tableFont()
{
    static const QFont font = report::font(9);
    return font;
}
const QFont& tableHeaderFont()
{
    static const QFont font = report::font(9, true);
    return font;
}
// One sixth of a row on each side of a cell's text; wrapping subtracts both sides.
constexpr double kCellPadding = kRowHeight / 6;

// The text with every line break as the one a text layout breaks at.
QString withLineSeparators(const QString& text)
{
    QString t = text;
    t.remove(u'\r');
    // Carriage returns are dropped first, so a CR LF pair breaks once, not twice.
    t.replace(u'\n', QChar::LineSeparator);
    return t;
}

QString withoutTrailingBlanks(QString line)
{
    // Wrapped lines can end in the blank or separator they broke at; it is chopped before the line
    // is drawn.
    while (!line.isEmpty() && (line.back().isSpace() || line.back() == QChar::LineSeparator))
        line.chop(1);
    return line;
}

} // namespace

ParagraphFlow::ParagraphFlow(const TextLines& lines, const std::vector<ColumnText>& texts, double width)
    : lines_(lines), width_(width)
{
    // Empty texts get no paragraph, so they add neither space nor lines.
    for (const ColumnText& text : texts)
        if (!text.text.isEmpty())
            paragraphs_.push_back({&text, lines.wrap(text.text, text.font, width), 0});
}

double ParagraphFlow::height() const
{
    double height = 0;
    // The height if nothing is split or skipped: each paragraph's space before plus its lines at
    // its font's spacing.
    for (const Paragraph& p : paragraphs_)
        height += p.text->spaceBefore + lines_.lineSpacing(p.text->font) * static_cast<double>(p.lines.size());
    return height;
}

bool ParagraphFlow::runsOn() const
{
    // Only a required paragraph with lines left counts; optional ones that did not fit were
    // skipped, not carried over.
    return std::any_of(paragraphs_.begin() + static_cast<std::ptrdiff_t>(next_), paragraphs_.end(),
                       [](const Paragraph& p) { return p.text->required && p.placed < p.lines.size(); });
}

double ParagraphFlow::place(ReportPage& page, double left, double top, double bottom)
{
    for (; next_ < paragraphs_.size(); ++next_) {
        Paragraph& p = paragraphs_[next_];
        const double spacing = lines_.lineSpacing(p.text->font);
        // No space is put before a paragraph at the body's top, or before one that carries on from
        // the page before.
        const double before = top > kBodyTop && p.placed == 0 ? p.text->spaceBefore : 0;
        if (!p.text->required) {
            // Helpful, not needed: whole where it fits, or not at all.
            if (top + before + spacing * static_cast<double>(p.lines.size()) > bottom + kSlack)
                continue;
        }
        top += before;
        for (; p.placed < p.lines.size(); ++p.placed) {
            // A line fits while its bottom ends no more than kSlack past `bottom`; next_ and
            // placed stay put, so the next call resumes at this line.
            if (top + spacing > bottom + kSlack)
                return top; // the rest runs on to the next page
            page.texts.push_back({QRectF(left, top, width_, spacing), withoutTrailingBlanks(p.lines[p.placed].text),
                                  p.text->font, p.text->color, Qt::AlignLeft | Qt::AlignVCenter});
            top += spacing;
        }
    }
    return top;
}

TableFlow::TableFlow(const TextLines& lines, const ReportTable& table)
    : lines_(lines), table_(table), spacing_(lines.lineSpacing(tableFont()))
{
}

double TableFlow::columnWidth(std::size_t column, double tableWidth) const
{
    // Columns of width 0 take what the others leave: widths 60, 0 and 40 in a table 300 wide give
    // the middle one 200.
    if (table_.columns[column].width > 0)
        return table_.columns[column].width;
    double used = 0;
    for (const TableColumn& c : table_.columns)
        used += c.width;
    return tableWidth - used;
}

std::vector<std::vector<TextLines::Line>> TableFlow::wrapped(const QStringList& cells, double width) const
{
    std::vector<std::vector<TextLines::Line>> out;
    out.reserve(static_cast<std::size_t>(cells.size()));
    // Each cell wraps inside its padding on both sides.
    for (qsizetype c = 0; c < cells.size(); ++c)
        out.push_back(
            lines_.wrap(cells[c], tableFont(), columnWidth(static_cast<std::size_t>(c), width) - 2 * kCellPadding));
    return out;
}

double TableFlow::heightOf(const std::vector<std::vector<TextLines::Line>>& wrapped) const
{
    std::size_t count = 1;
    for (const auto& w : wrapped)
        count = std::max(count, w.size());
    // The first line takes a full row height and each further line one spacing: three lines give
    // row_height_ + 2 × spacing_.
    return row_height_ + spacing_ * static_cast<double>(count - 1);
}

std::vector<double> TableFlow::rowHeights(double width) const
{
    std::vector<double> heights;
    // Starts at the current row, using its remainder when it was split.
    for (std::size_t r = row_; r < table_.rows.size(); ++r)
        heights.push_back(heightOf(wrapped(r == row_ && rest_ ? *rest_ : table_.rows[r], width)));
    return heights;
}

double TableFlow::place(ReportPage& page, double left, double width, double top, double bottom)
{
    QStringList titles;
    for (const TableColumn& c : table_.columns)
        titles << c.title;
    // Every page the table reaches begins with the header row.
    placeRow(page, left, width, top, titles, {}, true);
    top += row_height_;
    if (table_.rows.empty()) {
        // The no-rows text appears once; later calls add the header only.
        if (!no_rows_shown_)
            page.texts.push_back(
                {QRectF(left, top, width, row_height_), table_.noRows, tableFont(), Qt::black, Qt::AlignCenter});
        no_rows_shown_ = true;
        return top + row_height_;
    }
    bool placedOne = false;
    while (row_ < table_.rows.size()) {
        const QStringList& cells = rest_ ? *rest_ : table_.rows[row_];
        std::vector<std::vector<TextLines::Line>> lines = wrapped(cells, width);
        const double height = heightOf(lines);
        // A row that fits is placed whole, and a remainder it carried is cleared.
        if (top + height <= bottom + kSlack) {
            placeRow(page, left, width, top, cells, lines, false);
            top += height;
            rest_.reset();
            ++row_;
            placedOne = true;
            continue;
        }
        // A row is split only as the first one on its page, so a row that would fit whole on a
        // fresh page is never broken.
        if (placedOne)
            return top; // the row starts the next page
        // Higher than a whole page: as many lines as fit here, the rest on the next page.
        const auto fit = static_cast<std::size_t>(
            std::max(1.0, std::floor((bottom + kSlack - top - row_height_) / spacing_) + 1));
        // fit counts the first line in a row height, then as many spacings as remain, at least
        // one: 100 left, row height 20 and spacing 15 give floor(80 / 15) + 1 = 6 lines.
        QStringList rest;
        for (std::size_t c = 0; c < lines.size(); ++c) {
            const QString text = withLineSeparators(cells[static_cast<qsizetype>(c)]);
            // A cell with no more lines than fit gets an empty remainder, so the rest of the row
            // keeps all its columns.
            rest << (lines[c].size() > fit ? text.mid(lines[c][fit].start) : QString());
            lines[c].resize(std::min(lines[c].size(), fit));
        }
        placeRow(page, left, width, top, cells, lines, false);
        // The next call goes on with rest_ in place of the stored row; row_ stays on this row.
        rest_ = rest;
        return top + heightOf(lines);
    }
    return top;
}

// A row's frames and lines; a header row has one line per cell, as given.
void TableFlow::placeRow(ReportPage& page, double left, double width, double top, const QStringList& cells,
                         const std::vector<std::vector<TextLines::Line>>& wrapped, bool header)
{
    // A header row is one row high, however long its titles.
    const double height = header ? row_height_ : heightOf(wrapped);
    double x = left;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        const double w = columnWidth(static_cast<std::size_t>(c), width);
        page.cells.push_back({QRectF(x, top, w, height), header});
        const Qt::Alignment alignment =
            (header ? Qt::AlignHCenter : table_.columns[static_cast<std::size_t>(c)].alignment) | Qt::AlignVCenter;
        // The first line is centred in the first row height, and each further line sits one
        // spacing lower.
        const QRectF first(x + kCellPadding, top + (row_height_ - spacing_) / 2, w - 2 * kCellPadding, spacing_);
        if (header) {
            page.texts.push_back({first, cells[c], tableHeaderFont(), Qt::black, alignment});
        } else {
            const auto& lines = wrapped[static_cast<std::size_t>(c)];
            for (std::size_t i = 0; i < lines.size(); ++i)
                page.texts.push_back({first.translated(0, spacing_ * static_cast<double>(i)),
                                      withoutTrailingBlanks(lines[i].text), tableFont(), Qt::black, alignment});
        }
        x += w;
    }
}

} // namespace korimo::analysis::report
