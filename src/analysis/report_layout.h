#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPaintDevice;

namespace korimo::analysis {

// The report's page, in millimetres: A4 landscape with a header and a footer on every page. A
// cycle's first page holds its chart and texts in the left column and its day table on the
// right; the table's further pages take the whole width, unless the texts still run on.
namespace report {

inline constexpr double kPageWidth = 297;
inline constexpr double kPageHeight = 210;
inline constexpr double kMargin = 12;
inline constexpr double kHeaderTop = 7;
inline constexpr double kHeaderRule = 14;
inline constexpr double kHeadingTop = 17;
inline constexpr double kBodyTop = 27;
inline constexpr double kBodyBottom = 195;
inline constexpr double kFooterRule = 198;
inline constexpr double kFooterTop = 200;
inline constexpr double kLeftWidth = 150;
inline constexpr double kColumnGap = 8;
inline constexpr double kTableLeft = kMargin + kLeftWidth + kColumnGap;
inline constexpr double kFullWidth = kPageWidth - 2 * kMargin;
// 40 one-line rows and the header fill the body's height exactly.
inline constexpr int kRowsPerPage = 40;
inline constexpr double kRowHeight = (kBodyBottom - kBodyTop) / (kRowsPerPage + 1);
// A day table a little over a page is fitted on it with rows this much lower at the least.
inline constexpr double kLowestRowScale = 0.9;
// The rows a day table carries over to a page of its own: at least this part of a page.
inline constexpr double kLeastRowsOnANextPage = (kBodyBottom - kBodyTop) / 3;
// Rounding of millimetres must not push the last row of a full page over.
inline constexpr double kSlack = 1e-6;

QFont font(double points, bool bold = false);

} // namespace report

// Breaks texts into lines that fit a width, the way they are drawn on the report's page.
class TextLines {
public:
    explicit TextLines(QPaintDevice* device);

    // The lines of `text` within `widthMm`: broken at line breaks, between words and, where a
    // word is too long, anywhere. Each line is a piece of the text from `start` on; an empty text
    // has no line.
    struct Line {
        qsizetype start = 0;
        QString text;
    };
    std::vector<Line> wrap(const QString& text, const QFont& font, double widthMm) const;
    // The distance between two lines of the font, in millimetres.
    double lineSpacing(const QFont& font) const;

private:
    const QFontMetricsF& metrics(const QFont& font) const;

    QPaintDevice* device_;
    double pixelsPerMm_;
    // The report uses a handful of fonts.
    mutable std::vector<std::pair<QFont, std::unique_ptr<QFontMetricsF>>> metrics_;
    // A report repeats its longer texts (the statistics, the explanations) on every page: each is
    // broken into lines once.
    mutable std::unordered_map<QString, std::vector<Line>> lines_;
};

// A text on a page, one line of it.
struct PlacedText {
    QRectF rect; // millimetres
    QString text;
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment;
};

// One cell of a table on a page: its frame, filled when it is a header cell.
struct PlacedCell {
    QRectF rect;
    bool header = false;
};

// A sample of what a chart of the report draws, for the key to the charts.
enum class ChartSample {
    Reading,         // the red line of the readings
    HollowReading,   // a reading marked as disturbed, a ring on the line
    Menstruation,    // ▲ over its marker
    Intercourse,     // ★ over its marker
    Coverline,       // the dashed purple line
    FirstHigherDay,  // the dotted purple line
    FertileWindow,   // the light band
    PredictedWindow, // the hatched band
};

struct LegendEntry {
    ChartSample sample;
    QString text;
};

struct PlacedSample {
    QRectF rect; // millimetres
    ChartSample sample;
};

// What one page of the report shows besides its header and footer.
struct ReportPage {
    bool overview = false;       // a page of the overview, which belongs to no one cycle
    std::size_t cycle = 0;       // else the index of the cycle the page belongs to
    std::optional<QRectF> chart; // where the cycle's chart is drawn, on its first page only; it is
                                 // as wide as the left column and fills what the texts leave
    std::vector<PlacedText> texts;
    std::vector<PlacedCell> cells;
    std::vector<PlacedSample> samples; // the key's pictures, beside their texts
};

// A text of a cycle's left column: a paragraph of one font and colour. One that must be shown
// runs on to the next page when it does not fit; one that is only helpful is left out instead.
struct ColumnText {
    QString text;
    QFont font;
    QColor color = Qt::black;
    double spaceBefore = 0; // millimetres
    bool required = true;
};

// A column of a table: its title, its width in millimetres (0: what the other columns leave of the
// table's width) and where its cells' lines stand; the header's titles are centred.
struct TableColumn {
    QString title;
    double width = 0;
    Qt::Alignment alignment = Qt::AlignHCenter;
};

struct ReportTable {
    std::vector<TableColumn> columns;
    std::vector<QStringList> rows; // a cell per column; a cell wraps within its column
    QString noRows;                // shown in the table when there are no rows
};

// One cycle as the layout lays it out.
struct CycleLayout {
    QString heading;                // "周期：…", on each of its pages ("（续）" added on the later ones)
    std::vector<ColumnText> column; // under the chart
    ReportTable table;              // the day records
};

// Lays out a cycle's pages: the heading, the chart and the column texts on the left, the day
// table on the right with rows as high as their longest cell needs; it goes on over the next pages
// across the whole width. A table row breaks to the next page whole; only a row higher than a whole
// page is split between pages. A table that spills over its page never leaves a few rows alone on
// the next one: a table just over a page is fitted on it with rows up to a tenth lower, and
// otherwise the page before the last gives up rows until the last carries at least a third of a
// page of them.
std::vector<ReportPage> layOutCycle(const TextLines& lines, const CycleLayout& cycle, std::size_t index);

// The overview that opens the report.
struct OverviewLayout {
    QString heading;                    // on each of its pages ("（续）" added on the later ones)
    ReportTable table;                  // a row per cycle, across the page's whole width
    std::vector<ColumnText> statistics; // under the table
    QString legendTitle;                // the key to the charts, a sample beside each text
    std::vector<LegendEntry> legend;
    std::vector<ColumnText> notes; // under the key
};

// Lays out the overview's pages: the heading, the table, going on over as many pages as it needs,
// its header repeated on each, then the statistics, the key (whole, on the next page where it no
// longer fits) and the notes.
std::vector<ReportPage> layOutOverview(const TextLines& lines, const OverviewLayout& overview);

} // namespace korimo::analysis
