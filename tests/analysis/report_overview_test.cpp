/*
 * Builds report PDFs from cycles stored in a temporary database and reads them back as text, lines
 * and images to check the overview page, the per-cycle pages and their charts. In the `Overview`
 * fixture, a test first stores fixture cycles through `conn`, then calls `written()`, which reads
 * the records, analyses them, writes `report.pdf` and returns its page count; only after that can
 * `pageText`, `pageLines` or `pageImage` inspect `path()`. `written()` also leaves `cycles` and
 * `analysis` filled, so later checks can compare the PDF against them. The layout test works
 * without a database: it builds records in memory and inspects the placed pages of
 * `layOutOverview` directly.
 */
#include "analysis/cycle_chart.h"
#include "analysis/cycle_records.h"
#include "analysis/cycle_report.h"
#include "analysis/report_layout.h"
#include "analysis/report_overview.h"
#include "analysis_fixture.h"
#include "data/connection.h"
#include "pdf_text.h"
#include "temp_database.h"

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace korimo;
using namespace korimo::analysis;
using korimo::testing::FixtureDay;
using korimo::testing::hasRow;
using korimo::testing::joined;
using korimo::testing::pageImage;
using korimo::testing::pageLines;
using korimo::testing::pageText;
using korimo::testing::pdfInfo;
using korimo::testing::storeFixtureCycle;
using korimo::testing::TempDatabase;

// The overview table's header cells in their order: the layout test compares each page's header
// row with this list exactly, and `hasRow` looks for it among the first page's lines.
const QStringList kColumns = {QStringLiteral("起始日期"), QStringLiteral("天数"),         QStringLiteral("升温日"),
                              QStringLiteral("覆盖线"),   QStringLiteral("排卵日(估计)"), QStringLiteral("高温期天数"),
                              QStringLiteral("温差"),     QStringLiteral("双相"),         QStringLiteral("易孕期同房"),
                              QStringLiteral("提示")};

// The textbook cycle with a fever on day 13, marked in its remark: left out, the rise is found on
// day 15 over the coverline 36.35, and day 13's intercourse lies in the window of days 9 to 15.
std::vector<FixtureDay> feverish()
{
    // Index 12 is day 13: a high reading with intercourse whose remark begins with 【不计】, the mark
    // that puts the reading out of the analysis, as the key's "标有【不计】的体温" and the row's "不计体温第13天"
    // show.
    std::vector<FixtureDay> days = korimo::testing::risingCycle();
    days[12] = {37.4, false, true, QStringLiteral("【不计】发烧38度")};
    return days;
}

// 26 days rising on day 19 over 36.40: a high phase of 8 days, too short. Intercourse on day 15.
std::vector<FixtureDay> shortHighPhase()
{
    std::vector<FixtureDay> days;
    // The low days cycle through the three values by `d % 3` (day 1 is 36.35, day 2 is 36.40, day
    // 3 is 36.30), so they peak at 36.40, the coverline the overview row expects; from day 19 the
    // days alternate 36.70 and 36.75, giving 26 - 19 + 1 = 8 high days.
    for (int d = 1; d <= 26; ++d) {
        const double low[] = {36.30, 36.35, 36.40};
        const double t = d < 19 ? low[d % 3] : (d % 2 == 0 ? 36.70 : 36.75);
        days.push_back({t, d <= 4, d == 15, QString()});
    }
    return days;
}

class Overview : public ::testing::Test {
protected:
    // Every test's connection points at its own temporary database, so stored cycles never leak
    // between tests.
    void SetUp() override { conn.setConnectionString(db.connectionString()); }

    QString path() const { return dir.filePath(QStringLiteral("report.pdf")); }

    // The report of the chosen cycles (every one unless given) of the file as it is on `today`.
    int written(std::optional<std::vector<std::size_t>> chosen = std::nullopt, const QDate& today = QDate(2024, 6, 1))
    {
        // `cycles` and `analysis` are kept as members so a test can check the PDF against them
        // afterwards, as the statistics lines and the start dates do.
        cycles = readCycleRecords(conn);
        // The analysis runs as of `today`, which decides whether the last cycle is still running;
        // the report itself is always written with 2024-06-01.
        analysis = analyseCycleRecords(cycles, toDateTimeValue(today));
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // `value_or` evaluates `everyCycle(...)` even when cycles are chosen; it is used only when
        // `chosen` is empty.
        writeReport(file, cycles, analysis, chosen.value_or(everyCycle(cycles.size())), QDate(2024, 6, 1));
        // The file is closed before `pdfInfo` opens the same path, so the page count is read from
        // a complete file.
        file.close();
        return pdfInfo(path()).pages;
    }

    TempDatabase db;
    Connection conn;
    // Holds `report.pdf` and removes it with the directory when the test ends.
    QTemporaryDir dir;
    std::vector<CycleRecord> cycles;
    FileAnalysis analysis;
};

TEST_F(Overview, TheReportOpensWithEveryCycleInOneTableTheirStatisticsAndAKey)
{
    // `storeThreeCycles` supplies the first three rows below: 28, 30 and 3 days from 2024/1/1.
    korimo::testing::storeThreeCycles(conn);
    storeFixtureCycle(conn, QDate(2024, 3, 2), 28, QString(), feverish());
    storeFixtureCycle(conn, QDate(2024, 3, 30), 26, QString(), shortHighPhase());
    // One page for the overview, one for each cycle.
    ASSERT_EQ(written(), 1 + 5);
    const QStringList lines = pageLines(path(), 1);
    const QString text = joined(pageText(path(), 1));
    EXPECT_TRUE(text.contains(QStringLiteral("周期概览：本报告共5个周期"))) << text.toStdString();
    EXPECT_TRUE(hasRow(lines, kColumns)) << lines.join(u'\n').toStdString();
    const QString no = QStringLiteral("未检出");
    const QString none = QStringLiteral("—");
    // Cells of a row that is not detected or has no value show 未检出 or —; the last column holds
    // only the hints, here the marked day 13 and the short high phase (8 days from day 19 of 26).
    const std::vector<QStringList> rows = {
        {QStringLiteral("2024/1/1"), QStringLiteral("28"), QStringLiteral("15"), QStringLiteral("36.40"),
         QStringLiteral("2024/1/14"), QStringLiteral("14"), QStringLiteral("0.33 °C"), QStringLiteral("双相"),
         QStringLiteral("1次")},
        {QStringLiteral("2024/1/29"), QStringLiteral("30"), no, no, no, no, none, QStringLiteral("未见双相"), none},
        {QStringLiteral("2024/2/28"), QStringLiteral("3"), no, no, no, no, none, none, none},
        {QStringLiteral("2024/3/2"), QStringLiteral("28"), QStringLiteral("15"), QStringLiteral("36.35"),
         QStringLiteral("2024/3/15"), QStringLiteral("14"), QStringLiteral("0.34 °C"), QStringLiteral("双相"),
         QStringLiteral("1次"), QStringLiteral("不计体温第13天")},
        {QStringLiteral("2024/3/30"), QStringLiteral("26"), QStringLiteral("19"), QStringLiteral("36.40"),
         QStringLiteral("2024/4/16"), QStringLiteral("8"), QStringLiteral("0.38 °C"), QStringLiteral("双相"),
         QStringLiteral("1次"), QStringLiteral("高温期偏短")},
    };
    for (const QStringList& row : rows)
        EXPECT_TRUE(hasRow(lines, row)) << row.join(u' ').toStdString() << "\n" << lines.join(u'\n').toStdString();
    // The statistics of the cycles in the report, here all of the file's.
    for (const QString& line : statisticsLines(analysis.statistics))
        EXPECT_TRUE(text.contains(joined(line))) << line.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("本报告的周期")));
    // The key names everything the charts draw.
    for (const char16_t* key : {u"图例", u"每天的体温", u"▲", u"月经", u"★", u"同房", u"覆盖线", u"升温日",
                                u"易孕期(估计)", u"按以往周期预测", u"标有【不计】的体温"})
        EXPECT_TRUE(text.contains(QString::fromUtf16(key))) << QString::fromUtf16(key).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("不能作为避孕的方法")));
    // The footer counts every page of the file, the overview and the five cycle pages.
    EXPECT_TRUE(text.contains(QStringLiteral("第1页，共6页")));
    // Then each cycle's own pages, oldest first.
    EXPECT_TRUE(joined(pageText(path(), 2)).contains(QStringLiteral("周期：2024/1/1起，28天")));
}

TEST_F(Overview, ARunningCycleSaysSoAndItsWindowIsAPrediction)
{
    storeFixtureCycle(conn, QDate(2024, 1, 1), 28, QString(), korimo::testing::risingCycle());
    storeFixtureCycle(conn, QDate(2024, 1, 29), 28, QString(), korimo::testing::risingCycle());
    storeFixtureCycle(conn, QDate(2024, 2, 26), 28, QString(), korimo::testing::risingCycle());
    storeFixtureCycle(conn, QDate(2024, 3, 25), 28, QString(), korimo::testing::flatCycle(10));
    // On 2024-04-03 the fourth cycle, started 2024-03-25, is on its day 10, so it is still
    // running.
    ASSERT_EQ(written(std::nullopt, QDate(2024, 4, 3)), 1 + 4);
    const QStringList lines = pageLines(path(), 1);
    const QString no = QStringLiteral("未检出");
    // Three ended cycles of 28 days: the next is expected on 2024-04-22, the rise 14 days before,
    // the window days 9 to 15 of the running cycle, none of them with intercourse.
    EXPECT_TRUE(hasRow(lines,
                       {QStringLiteral("2024/3/25"), QStringLiteral("28(进行中)"), no, no, no, no, QStringLiteral("—"),
                        QStringLiteral("—"), QStringLiteral("0次")}))
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(joined(pageText(path(), 1)).contains(QStringLiteral("估计下次周期开始：2024/4/22")));
    // Page 5 is the running cycle's own page: the overview, then the four cycles in order.
    const QString page = joined(pageText(path(), 5));
    EXPECT_TRUE(page.contains(QStringLiteral("易孕期(估计)：第9至15天（按以往周期估计）"))) << page.toStdString();
}

// A table of more cycles than a page holds goes on over the next page, its header at the top of
// each, and the statistics and the key come after its last row.
TEST(OverviewLayout, ALongTableGoesOnOverTheNextPageWithItsHeaderRepeated)
{
    // The same page as the report's own writer: A4 landscape at 300 dpi, written to memory so text
    // is measured as the report measures it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(300);
    const TextLines lines(&writer);

    std::vector<CycleRecord> cycles;
    std::vector<CycleDays> days;
    // 45 cycles of 28 days from 2020-01-01 without any readings, more rows than one overview page
    // holds.
    for (int c = 0; c < 45; ++c) {
        CycleRecord r;
        r.id = c + 1;
        r.startDate = toDateTimeValue(QDate(2020, 1, 1).addDays(28L * c));
        r.days = 28;
        cycles.push_back(r);
        days.push_back(cycleDaysOf(r));
    }
    // Analysed straight from the day lists, with no database or file involved.
    const FileAnalysis file = analyseCycles(days, toDateTimeValue(QDate(2024, 1, 1)));
    const std::vector<ReportPage> pages = layOutOverview(lines, overviewLayout(cycles, file, everyCycle(45)));
    ASSERT_EQ(pages.size(), 2u);
    int rows = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pages[p].overview);
        QStringList header;
        QStringList texts;
        for (const PlacedText& t : pages[p].texts) {
            texts << t.text;
            // A text belongs to the header when its top lies within the first row height below the
            // body's top; this must hold on every page, the second one included.
            if (t.rect.top() < report::kBodyTop + report::kRowHeight && t.rect.top() >= report::kBodyTop)
                header << t.text;
        }
        EXPECT_EQ(header, kColumns);
        EXPECT_EQ(texts.contains(QStringLiteral("周期概览：本报告共45个周期（续）")), p == 1);
        for (const QString& t : texts)
            rows += QRegularExpression(QStringLiteral("^20\\d\\d/")).match(t).hasMatch() ? 1 : 0;
        const bool statistics = std::any_of(
            texts.begin(), texts.end(), [](const QString& t) { return t.startsWith(QStringLiteral("本报告的周期")); });
        EXPECT_EQ(statistics, p == 1);
        // The key's sample pictures follow the table's last row, so only the second page carries
        // any.
        EXPECT_EQ(!pages[p].samples.empty(), p == 1) << "the key's pictures";
    }
    EXPECT_EQ(rows, 45);
}

TEST_F(Overview, OnlyTheChosenCyclesGoInWithTheirOwnPeriodAndStatistics)
{
    korimo::testing::storeThreeCycles(conn);
    struct Case {
        const char* what;
        std::vector<std::size_t> chosen;
        QString period;
        QString counts;
        bool nextStart; // the report holds the latest cycle of the file
    };
    // Averages from the stored lengths: (28 + 30) / 2 = 29.0 and (30 + 3) / 2 = 16.5; the period
    // runs from the first chosen start date to the last.
    const Case cases[] = {
        {"the first two",
         {0, 1},
         QStringLiteral("2024/1/1至2024/1/29"),
         QStringLiteral("周期数：2平均天数：29.0天最短：28天最长：30天"),
         false},
        {"the last two",
         {1, 2},
         QStringLiteral("2024/1/29至2024/2/28"),
         QStringLiteral("周期数：2平均天数：16.5天最短：3天最长：30天"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(written(c.chosen), 1 + 2);
        const QString overview = joined(pageText(path(), 1));
        EXPECT_TRUE(overview.contains(QStringLiteral("本报告共2个周期")));
        EXPECT_TRUE(overview.contains(c.period)) << overview.toStdString();
        EXPECT_TRUE(overview.contains(c.counts)) << overview.toStdString();
        // The file's expected start, only next to its latest cycle: 2024-02-28 plus 20 days.
        EXPECT_EQ(overview.contains(QStringLiteral("估计下次周期开始：2024/3/19")), c.nextStart);
        // No expected start in any form appears when the file's latest cycle is left out.
        EXPECT_EQ(overview.contains(QStringLiteral("估计下次周期开始")), c.nextStart);
        for (int page = 2; page <= 3; ++page) {
            // The cycle pages follow the chosen indices in order: page 2 is `chosen[0]`, page 3
            // `chosen[1]`.
            const std::size_t i = c.chosen[static_cast<std::size_t>(page - 2)];
            EXPECT_TRUE(joined(pageText(path(), page))
                            .contains(QStringLiteral("周期：%1起").arg(dateText(*cycles[i].startDate))))
                << page;
        }
    }
}

TEST_F(Overview, EachCyclesPageNamesWhatADoctorReadsAndTheMarkedDays)
{
    storeFixtureCycle(conn, QDate(2024, 3, 2), 28, QString(), feverish());
    storeFixtureCycle(conn, QDate(2024, 3, 30), 26, QString(), shortHighPhase());
    ASSERT_EQ(written(), 1 + 2);
    const QString feverPage = joined(pageText(path(), 2));
    for (const char16_t* part :
         {u"双相：双相", u"温差：0.34°C", u"易孕期(估计)：第9至15天", u"易孕期同房：1次", u"不计体温：第13天"})
        EXPECT_TRUE(feverPage.contains(QString::fromUtf16(part))) << QString::fromUtf16(part).toStdString();
    // The feverish cycle raises no hint, so its page has no hint line at all.
    EXPECT_FALSE(feverPage.contains(QStringLiteral("提示：")));
    const QString shortPage = joined(pageText(path(), 3));
    EXPECT_TRUE(shortPage.contains(QStringLiteral("提示：高温期偏短"))) << shortPage.toStdString();
    EXPECT_TRUE(shortPage.contains(QStringLiteral("温差：0.38°C")));
    // A cycle without marked readings lists no 不计体温 line.
    EXPECT_FALSE(shortPage.contains(QStringLiteral("不计体温：")));
}

TEST_F(Overview, ARunningCyclesHighPhaseIsTheDaysSoFar)
{
    storeFixtureCycle(conn, QDate(2024, 1, 1), 28, QString(), korimo::testing::risingCycle());
    // Planned for 100 days, low to day 11 and high from day 12; today is its day 20.
    std::vector<FixtureDay> days;
    for (int d = 1; d <= 20; ++d)
        days.push_back({d < 12 ? 36.3 : (d % 2 == 0 ? 36.8 : 36.75), false, false, QString()});
    // Started 2024-01-29, so 2024-02-17 is its day 20; days 12 to 20 give 9 high days so far, and
    // the day before the rise, day 11, is 2024-02-08.
    storeFixtureCycle(conn, QDate(2024, 1, 29), 100, QString(), days);
    ASSERT_EQ(written(std::nullopt, QDate(2024, 2, 17)), 1 + 2);
    EXPECT_TRUE(hasRow(pageLines(path(), 1),
                       {QStringLiteral("2024/1/29"), QStringLiteral("100(进行中)"), QStringLiteral("12"),
                        QStringLiteral("36.30"), QStringLiteral("2024/2/8"), QStringLiteral("9(进行中)"),
                        QStringLiteral("0.48 °C"), QStringLiteral("双相"), QStringLiteral("0次")}))
        << pageLines(path(), 1).join(u'\n').toStdString();
    const QString page = joined(pageText(path(), 3));
    EXPECT_TRUE(page.contains(QStringLiteral("高温期天数：9天(进行中)"))) << page.toStdString();
    // The ended cycle on page 2 reports its full high phase, 28 - 15 + 1 = 14 days, without 进行中.
    EXPECT_TRUE(joined(pageText(path(), 2)).contains(QStringLiteral("高温期天数：14天")));
}

// The report's chart shows what the analysis finds, as the main window's does with it shown.
TEST_F(Overview, TheChartOfACycleShowsItsWindowAndItsMarkedReadings)
{
    storeFixtureCycle(conn, QDate(2024, 3, 2), 28, QString(), feverish());
    cycles = readCycleRecords(conn);
    analysis = analyseCycleRecords(cycles, toDateTimeValue(QDate(2024, 6, 1)));
    Chart chart;
    // Draws the first cycle as the report does and checks the overlay the chart keeps instead of
    // pixels.
    drawCycle(chart, cycles[0], analysis.cycles[0]);
    const ChartOverlay& overlay = chart.overlay();
    ASSERT_TRUE(overlay.level && overlay.day && overlay.fertileBand);
    EXPECT_EQ(overlay.levelLabel, QStringLiteral("覆盖线 36.35"));
    EXPECT_EQ(*overlay.day, 15);
    EXPECT_EQ(overlay.fertileBand->firstDay, 9);
    EXPECT_EQ(overlay.fertileBand->lastDay, 15);
    // The cycle has ended, so its window is found from its own rise, not estimated from earlier
    // cycles as a running cycle's is.
    EXPECT_FALSE(overlay.fertileBand->estimated);
    // The marked day 13 is the only reading drawn hollow.
    EXPECT_EQ(overlay.hollowDays, std::vector<int>{13});
}

// A yellowish pixel: the colour of the markers' labels on the screen's chart.
bool yellowish(QRgb c)
{
    // High red and green with little blue; grey, black and white all fail the blue or the red and
    // green test.
    return qRed(c) > 180 && qGreen(c) > 180 && qBlue(c) < 90;
}

// Printed in black and white, yellow on grey reads as nothing: the report's charts label their
// markers black on white.
TEST_F(Overview, TheChartsOnThePagesLabelTheirMarkersBlackOnWhite)
{
    storeFixtureCycle(conn, QDate(2024, 1, 1), 28, QString(), korimo::testing::risingCycle());
    ASSERT_EQ(written(), 1 + 1);
    // Rendered at 100 dpi, so one pixel is 0.254 mm.
    const QImage page = pageImage(path(), 2, 100);
    ASSERT_FALSE(page.isNull());
    // Where the chart stands: the left column under the heading.
    const auto mm = [](double v) { return static_cast<int>(std::lround(v / 25.4 * 100)); };
    // The region starts at the body's top-left inside the margin, spans the left column's width
    // and is taken as 100 mm high.
    const QRect chart(mm(report::kMargin), mm(report::kBodyTop), mm(report::kLeftWidth), mm(100));
    int yellow = 0;
    for (int y = chart.top(); y <= chart.bottom(); ++y)
        for (int x = chart.left(); x <= chart.right(); ++x)
            yellow += yellowish(page.pixel(x, y)) ? 1 : 0;
    // Not one yellowish pixel may appear anywhere in the chart's region.
    EXPECT_EQ(yellow, 0);
}

} // namespace
