#include "analysis/report_layout.h"

#include <QBuffer>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace korimo::analysis;
namespace rp = korimo::analysis::report;

// The report's own page, to measure the texts as the report does.
class ReportPageDevice {
public:
    ReportPageDevice() : writer_(&buffer_)
    {
        buffer_.open(QIODevice::WriteOnly);
        writer_.setPageSize(QPageSize(QPageSize::A4));
        writer_.setPageOrientation(QPageLayout::Landscape);
        writer_.setResolution(300);
    }
    QPdfWriter* device() { return &writer_; }

private:
    QBuffer buffer_;
    QPdfWriter writer_;
};

// A cycle of `days` day records whose every cell holds one short line.
CycleLayout oneLineDays(int days)
{
    CycleLayout c;
    c.heading = QStringLiteral("周期：2024/1/1起，%1天").arg(days);
    c.column.push_back({QStringLiteral("升温日：未检出　覆盖线：未检出"), rp::font(10.5, true), Qt::black, 4, true});
    c.table.columns = {{QStringLiteral("序号"), 10},     {QStringLiteral("日期"), 22},
                       {QStringLiteral("体温(°C)"), 17}, {QStringLiteral("月经"), 10},
                       {QStringLiteral("同房"), 10},     {QStringLiteral("备注"), 0, Qt::AlignLeft}};
    for (int d = 1; d <= days; ++d)
        c.table.rows.push_back({QString::number(d), QStringLiteral("2024/1/%1").arg(d), QStringLiteral("36.50"),
                                QStringLiteral("－"), QStringLiteral("－"), QStringLiteral("感冒")});
    c.table.noRows = QStringLiteral("没有体温记录");
    return c;
}

// The rows of the day table on each page: their tops and bottoms, header row left out.
struct TableRows {
    int count = 0;
    double top = 0;
    double bottom = 0;
};

std::vector<TableRows> tableRowsOf(const std::vector<ReportPage>& pages)
{
    std::vector<TableRows> out;
    for (const ReportPage& page : pages) {
        std::map<double, double> rows; // top -> bottom
        for (const PlacedCell& cell : page.cells)
            if (!cell.header)
                rows[cell.rect.top()] = cell.rect.bottom();
        TableRows t;
        t.count = static_cast<int>(rows.size());
        if (!rows.empty()) {
            t.top = rows.begin()->first;
            t.bottom = rows.rbegin()->second;
        }
        out.push_back(t);
    }
    return out;
}

// A table that does not fit on its page goes on over the next, but never with a few rows alone
// there: the next page carries at least a third of a page of rows, or the rows are made a little
// lower so that the table fits on one page.
TEST(ReportLayout, ATableThatSpillsCarriesAtLeastAThirdOfAPageOntoTheNext)
{
    struct Case {
        int days;
        int pages;
    };
    ReportPageDevice page;
    const TextLines lines(page.device());
    const double third = (rp::kBodyBottom - rp::kBodyTop) / 3;
    for (const Case c : {Case{40, 1}, Case{41, 1}, Case{44, 1}, Case{45, 2}, Case{60, 2}, Case{85, 3}, Case{100, 3}}) {
        SCOPED_TRACE(c.days);
        const std::vector<TableRows> rows = tableRowsOf(layOutCycle(lines, oneLineDays(c.days), 0));
        EXPECT_EQ(static_cast<int>(rows.size()), c.pages);
        int placed = 0;
        for (std::size_t p = 0; p < rows.size(); ++p) {
            placed += rows[p].count;
            EXPECT_LE(rows[p].bottom, rp::kBodyBottom + 1e-6) << "page " << p + 1;
            if (p > 0) {
                EXPECT_GE(rows[p].bottom - rows[p].top, third - 1e-6) << "page " << p + 1;
            }
        }
        EXPECT_EQ(placed, c.days);
    }
}

// Lower rows must still hold their line.
TEST(ReportLayout, ATableFittedOnOnePageKeepsItsRowsHighEnoughForTheirText)
{
    ReportPageDevice page;
    const TextLines lines(page.device());
    const std::vector<ReportPage> pages = layOutCycle(lines, oneLineDays(44), 0);
    ASSERT_EQ(pages.size(), 1u);
    const double spacing = lines.lineSpacing(rp::font(9));
    for (const PlacedCell& cell : pages[0].cells)
        EXPECT_GE(cell.rect.height(), spacing) << cell.rect.top();
}

} // namespace
