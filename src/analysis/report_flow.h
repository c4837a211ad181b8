#pragma once

#include "analysis/report_layout.h"

#include <optional>
#include <vector>

// What goes on from one page of the report to the next: paragraphs of text and tables. Each is
// placed a page at a time, as much as fits between a top and a bottom, and remembers where it
// stopped.
namespace korimo::analysis::report {

// Paragraphs one under the other, each broken into lines of the flow's width.
class ParagraphFlow {
public:
    ParagraphFlow(const TextLines& lines, const std::vector<ColumnText>& texts, double width);

    // The height of all of it, with the space before each paragraph.
    double height() const;
    // Places what fits from `top` down to `bottom`, from `left`; returns where the placed lines end.
    // A paragraph that must be shown runs on to the next page; one that is only helpful is placed
    // whole where it fits, or left out. The space before a paragraph is left out at the top of a
    // page's body.
    double place(ReportPage& page, double left, double top, double bottom);
    // Whether a paragraph that must be shown has lines still to place.
    bool runsOn() const;

private:
    struct Paragraph {
        const ColumnText* text;
        std::vector<TextLines::Line> lines;
        std::size_t placed;
    };

    const TextLines& lines_;
    double width_;
    std::vector<Paragraph> paragraphs_;
    std::size_t next_ = 0;
};

// A table: its header at the top of every page it is on, then as many rows as fit, each as high as
// its longest cell needs. A row goes to the next page whole; only a row higher than a whole page is
// split between pages.
class TableFlow {
public:
    TableFlow(const TextLines& lines, const ReportTable& table);

    // The height of a row of one line; the header row's too. kRowHeight unless lowered.
    void setRowHeight(double height) { row_height_ = height; }
    double rowHeight() const { return row_height_; }
    // The header at `top`, then the rows that fit above `bottom`, in a table `width` wide from `left`.
    // Returns where the last row placed ends. A table without rows shows its `noRows` once.
    double place(ReportPage& page, double left, double width, double top, double bottom);
    bool done() const { return row_ >= table_.rows.size() && !rest_; }
    // The heights of every row that is still to be placed, were they placed `width` wide.
    std::vector<double> rowHeights(double width) const;

private:
    double columnWidth(std::size_t column, double tableWidth) const;
    std::vector<std::vector<TextLines::Line>> wrapped(const QStringList& cells, double width) const;
    double heightOf(const std::vector<std::vector<TextLines::Line>>& wrapped) const;
    void placeRow(ReportPage& page, double left, double width, double top, const QStringList& cells,
                  const std::vector<std::vector<TextLines::Line>>& wrapped, bool header);

    const TextLines& lines_;
    const ReportTable& table_;
    double spacing_; // of the table's lines
    double row_height_ = kRowHeight;
    std::size_t row_ = 0;
    std::optional<QStringList> rest_; // what a split row still has to show
    bool no_rows_shown_ = false;
};

} // namespace korimo::analysis::report
