/*
 * Tests the PDF report of cycles end to end. Fixture cycles are stored in a temporary database,
 * read back with readCycleRecords, analysed and written with writeReport. The resulting file is
 * checked for page count, page size, fonts, and the text found on whole pages or in regions of
 * them. Other tests drive exportPdfCommand through ScriptedDialogs, checking which dialogs it
 * shows, which cycles it writes and what it tells the user. The last ones compare the report's
 * analysis line and chart with the shift analysis, and with the chart the draw command produces
 * for the same cycle.
 */
#include "analysis/cycle_chart.h"
#include "analysis/cycle_records.h"
#include "analysis/cycle_report.h"
#include "analysis_fixture.h"
#include "core/disturbed_reading.h"
#include "curve/draw_command.h"
#include "data/connection.h"
#include "data/query.h"
#include "pdf_text.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using namespace korimo;
using namespace korimo::analysis;
using korimo::testing::joined;
using korimo::testing::pageText;
using korimo::testing::pdfInfo;
using korimo::testing::PdfInfo;
using korimo::testing::regionText;
using korimo::testing::ScriptedDialogs;
using korimo::testing::TempDatabase;

// The overview page that opens a report of a few cycles; the cycles' pages follow it.
constexpr int kOverview = 1;

// A today after every cycle of these tests: they have all ended.
constexpr double kAfterEveryCycle = 80000.0; // in the 2119th year
// Converts each record to the day list the analysis reads; callers index the result's cycles by
// the same position as the records they passed.
FileAnalysis analysisOf(const std::vector<CycleRecord>& cycles)
{
    std::vector<CycleDays> days;
    days.reserve(cycles.size());
    for (const CycleRecord& c : cycles)
        days.push_back(cycleDaysOf(c));
    return analyseCycles(days, kAfterEveryCycle);
}

// Each test gets an empty temporary database, connected in SetUp, and a temporary directory for
// the PDF files.
class Report : public ::testing::Test {
protected:
    void SetUp() override { conn.setConnectionString(db.connectionString()); }

    QString path() const { return dir.filePath(QStringLiteral("report.pdf")); }

    // Writes a report of every cycle in the file with a fixed making date, 2025-01-05, which the
    // page texts are checked against. The file is closed before pdfInfo reads it. EXPECT rather
    // than ASSERT is used because gtest's fatal assertions need a function returning void.
    PdfInfo written()
    {
        const std::vector<CycleRecord> cycles = readCycleRecords(conn);
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        writeReport(file, cycles, analysisOf(cycles), everyCycle(cycles.size()), QDate(2025, 1, 5));
        file.close();
        return pdfInfo(file.fileName());
    }

    TempDatabase db;
    Connection conn;
    // Holds report.pdf and the files the command tests choose; it is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(Report, EveryCycleOfUpTo40DaysTakesOneA4LandscapePage)
{
    // Four cycles of 1, 28, 40 and 5 days, the last with no days at all, each fill exactly one
    // page after the overview.
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 1, QString(), korimo::testing::flatCycle(1));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 2), 28, QString(), korimo::testing::risingCycle());
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 30), 40, QString(), korimo::testing::flatCycle(40));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 10), 5, QString(), {});
    const PdfInfo info = written();
    EXPECT_EQ(info.pages, kOverview + 4);
    // An A4 page is 595 by 842 points; the size string naming the long side first means landscape,
    // and its width is accepted as 841 or 842.
    EXPECT_TRUE(info.pageSize.contains(QStringLiteral("842")) && info.pageSize.contains(QStringLiteral("595")))
        << info.pageSize.toStdString();
    EXPECT_TRUE(info.pageSize.startsWith(QStringLiteral("841")) || info.pageSize.startsWith(QStringLiteral("842")))
        << "landscape: " << info.pageSize.toStdString();
}

TEST_F(Report, EveryPageNamesTheReportThePeriodItCoversAndItsNumber)
{
    // Stored out of order; three cycles give four cycle pages, so one of them, the 60-day cycle,
    // takes two.
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 10), 60, QString(), korimo::testing::flatCycle(60));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 28, QString(), korimo::testing::risingCycle());
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 2, 1), 5, QString(), {});
    ASSERT_EQ(written().pages, kOverview + 4);
    for (int page = 1; page <= kOverview + 4; ++page) {
        const QString text = joined(pageText(path(), page));
        EXPECT_TRUE(text.contains(QStringLiteral("Korimo基础体温报告"))) << page;
        // The period runs from the earliest to the latest 起始日期, not to the end of the 60-day
        // cycle.
        EXPECT_TRUE(text.contains(QStringLiteral("2024/1/1至2024/3/10"))) << page << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("制作日期：2025/1/5"))) << page;
        EXPECT_TRUE(text.contains(QStringLiteral("第%1页，共%2页").arg(page).arg(kOverview + 4)))
            << page << ": " << text.toStdString();
    }
}

// The report, its tables and headings too, is drawn in the faces Korimo chooses and installs,
// never in whatever face the machine would take for a name it does not know.
TEST_F(Report, EveryTextIsDrawnInKorimosOwnFaces)
{
    korimo::testing::storeThreeCycles(conn);
    ASSERT_EQ(written().pages, kOverview + 3);
    const QStringList faces = korimo::testing::pdfFonts(path());
    ASSERT_FALSE(faces.isEmpty());
    for (const QString& face : faces)
        EXPECT_TRUE(face == QStringLiteral("UMingCN") || face == QStringLiteral("WenQuanYiZenHei")
                    || face.startsWith(QStringLiteral("DejaVuSans")))
            << face.toStdString();
}

TEST_F(Report, EachCycleNamesItsUnitOnTheChartAndInTheTable)
{
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 28, QString(), korimo::testing::risingCycle());
    std::vector<korimo::testing::FixtureDay> fahrenheit(20);
    for (std::size_t k = 0; k < fahrenheit.size(); ++k)
        fahrenheit[k].temperature = 97.5 + 0.1 * static_cast<double>(k % 3);
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 29), 20, QString(), fahrenheit);
    ASSERT_EQ(written().pages, kOverview + 2);
    // The °C cycle starts first, so it gets the first page after the overview.
    const QString celsius = pageText(path(), kOverview + 1);
    const QString inFahrenheit = pageText(path(), kOverview + 2);
    // Once over the chart's temperature axis, once in the table's header.
    EXPECT_EQ(celsius.count(QStringLiteral("体温(°C)")), 2) << celsius.toStdString();
    EXPECT_FALSE(celsius.contains(QStringLiteral("体温(°F)")));
    EXPECT_EQ(inFahrenheit.count(QStringLiteral("体温(°F)")), 2) << inFahrenheit.toStdString();
    EXPECT_FALSE(inFahrenheit.contains(QStringLiteral("体温(°C)")));
}

TEST_F(Report, ALongRemarkAndALongNoteAreShownWholeAndRowsGrowToHoldThem)
{
    const QString remark = QStringLiteral(
        "感冒发热，服用退烧药后体温偏高，夜里睡得很晚，早上测量时间推迟了一小时左右需复查");
    ASSERT_EQ(remark.size(), 40);
    const QString note = QStringLiteral("第二次复查前的记录：医生建议每天同一时间测量，醒来后不要起床，先测体温再活动。"
                                        "本周期出差两次，换了时区，记录可能不准。");
    // 40 days fill one page when every row has one line; with a long remark on each, the table
    // goes on over the next page.
    std::vector<korimo::testing::FixtureDay> days = korimo::testing::flatCycle(40);
    // flatCycle(40) with the 40-character remark on every day, so each row wraps to more than one
    // line.
    for (korimo::testing::FixtureDay& d : days)
        d.remark = remark;
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 40, note, days);
    const PdfInfo info = written();
    EXPECT_GE(info.pages, kOverview + 2);
    const QString first = joined(pageText(path(), kOverview + 1));
    EXPECT_TRUE(first.contains(remark)) << first.toStdString();
    EXPECT_TRUE(first.contains(joined(note))) << first.toStdString();
    // The last page holding the remark shows that rows carried over to a new page keep their whole
    // remarks.
    EXPECT_TRUE(joined(pageText(path(), info.pages)).contains(remark));
}

TEST_F(Report, ARemarkLongerThanAWholePageGoesOnOverTheNextPage)
{
    QString remark;
    // Numbered sentences are added until the remark is at least 1500 characters, more than one
    // page's remark column holds.
    for (int n = 1; remark.size() < 1500; ++n)
        remark += QStringLiteral("第%1句话。").arg(n);
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 2, QString(),
                                       {{36.5, false, false, remark}, {36.6, false, false, QStringLiteral("次日")}});
    ASSERT_EQ(written().pages, kOverview + 2);
    // The remark column: beside the chart on the first page, across the page on the next.
    const QString first = joined(regionText(path(), kOverview + 1, QRectF(240, 31, 45, 165)));
    const QString second = joined(regionText(path(), kOverview + 2, QRectF(82, 31, 203, 165)));
    EXPECT_FALSE(first.isEmpty());
    EXPECT_TRUE(remark.startsWith(first)) << first.toStdString();
    // The two halves joined give the whole remark followed by the second day's 次日: nothing is lost
    // or repeated at the page break.
    EXPECT_EQ(first + second, remark + QStringLiteral("次日"));
}

TEST_F(Report, CyclesComeByTheirStartOldestFirstAndTiesInTheOrderTheyWereMade)
{
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 1), 1, QStringLiteral("三月"), {});
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 1, QStringLiteral("一月"), {});
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 2, 1), 1, QStringLiteral("二月"), {});
    // Same start as 一月 but stored later, so it must come second.
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 1, QStringLiteral("一月又一个"), {});
    ASSERT_EQ(written().pages, kOverview + 4);
    const QString notes[] = {QStringLiteral("一月"), QStringLiteral("一月又一个"), QStringLiteral("二月"),
                             QStringLiteral("三月")};
    // page counts the cycle pages from 1, so notes[page - 1] is that page's note.
    for (int page = 1; page <= 4; ++page)
        EXPECT_TRUE(joined(pageText(path(), kOverview + page)).contains(QStringLiteral("说明：") + notes[page - 1]))
            << page;
}

TEST_F(Report, ALongerCycleContinuesItsTableOnTheNextPage)
{
    // 41 to 44 one-line days are fitted on one page with lower rows (report_layout_test.cpp).
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 45, QString(), korimo::testing::flatCycle(45));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 2, 15), 100, QString(), korimo::testing::flatCycle(100));
    // The 45-day cycle takes two pages and the 100-day one three, after the overview.
    EXPECT_EQ(written().pages, kOverview + 2 + 3);
}

TEST_F(Report, TheCommandWritesTheChosenFile)
{
    korimo::testing::storeThreeCycles(conn);
    ScriptedDialogs dialogs;
    // The name chosen has no extension; the file checked below shows that the command adds .pdf.
    dialogs.choose(dir.filePath(QStringLiteral("报告")));
    exportPdfCommand(nullptr, conn);
    EXPECT_EQ(pdfInfo(dir.filePath(QStringLiteral("报告.pdf"))).pages, kOverview + 3);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{QStringLiteral("报告导出成功：3个周期。")});
}

TEST_F(Report, TheCommandAsksWhichCyclesGoInAllOfThemProposed)
{
    korimo::testing::storeThreeCycles(conn);
    ScriptedDialogs dialogs;
    // Two ids are selected, which the second choice's text counts.
    const std::int64_t selected[] = {2, 3};
    dialogs.chooseWay(std::nullopt); // 取消
    exportPdfCommand(nullptr, conn, selected);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const ScriptedDialogs::Shown& asked = dialogs.shown()[0];
    EXPECT_EQ(asked.kind, ScriptedDialogs::Kind::Choice);
    EXPECT_EQ(asked.text, QStringLiteral("导出PDF：报告包括哪些周期？"));
    ASSERT_EQ(asked.choices.size(), 3u);
    EXPECT_EQ(asked.choices[0].text, QStringLiteral("全部周期（3个）(&A)"));
    EXPECT_EQ(asked.choices[1].text, QStringLiteral("周期分析表中选中的周期（2个）(&S)"));
    EXPECT_TRUE(asked.choices[1].enabled);
    EXPECT_EQ(asked.choices[2].text, QStringLiteral("起始日期在以下时间段内的周期(&P)："));
    EXPECT_TRUE(asked.choices[2].period);
    // Proposed 0 is the first choice, every cycle.
    EXPECT_EQ(asked.proposed, 0);
    // The period proposed is the file's, from its first to its last 起始日期.
    EXPECT_EQ(asked.date, QDate(2024, 1, 1));
    EXPECT_EQ(asked.to, QDate(2024, 2, 28));
    // Cancelled: no file is asked for.
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Save).isEmpty());

    // Nothing selected in the table: that way is offered, but not open.
    dialogs.clear();
    // Way 1 is the selected-cycles choice; with no ids passed, the script picking it is refused
    // and no save dialog follows.
    dialogs.chooseWay(platform::Chosen{1, {}, {}});
    exportPdfCommand(nullptr, conn);
    ASSERT_FALSE(dialogs.shown().empty());
    EXPECT_EQ(dialogs.shown()[0].choices[1].text, QStringLiteral("周期分析表中选中的周期（未选中）(&S)"));
    EXPECT_FALSE(dialogs.shown()[0].choices[1].enabled);
    EXPECT_TRUE(dialogs.refusedChoice());
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Save).isEmpty());
}

TEST_F(Report, TheCommandReportsTheCyclesOfTheChosenWay)
{
    korimo::testing::storeThreeCycles(conn);
    struct Case {
        const char* what;
        platform::Chosen way;
        int cycles;
        QString period;
    };
    // Ways index the three choices, and the periods below show storeThreeCycles' starts as
    // 2024-01-01, 2024-01-29 and 2024-02-28. Selected ids 1 and 3 give the first and last start.
    // 1/15 to 3/1 holds the later two. The backward period is taken as 1/1 to 1/29, both ends
    // included, and holds those two starts.
    const Case cases[] = {
        {"the selected", {1, {}, {}}, 2, QStringLiteral("2024/1/1至2024/2/28")},
        {"a period", {2, QDate(2024, 1, 15), QDate(2024, 3, 1)}, 2, QStringLiteral("2024/1/29至2024/2/28")},
        {"a period backwards", {2, QDate(2024, 1, 29), QDate(2024, 1, 1)}, 2, QStringLiteral("2024/1/1至2024/1/29")},
    };
    const std::int64_t selected[] = {1, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh script for each case, so messages from an earlier case are not counted.
        ScriptedDialogs dialogs;
        dialogs.chooseWay(c.way);
        const QString file = dir.filePath(QString::fromUtf8(c.what) + QStringLiteral(".pdf"));
        dialogs.choose(file);
        exportPdfCommand(nullptr, conn, selected);
        EXPECT_EQ(pdfInfo(file).pages, kOverview + c.cycles);
        const QString overview = joined(pageText(file, 1));
        EXPECT_TRUE(overview.contains(QStringLiteral("本报告共%1个周期").arg(c.cycles))) << overview.toStdString();
        EXPECT_TRUE(overview.contains(c.period)) << overview.toStdString();
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
                  QStringList{QStringLiteral("报告导出成功：%1个周期。").arg(c.cycles)});
    }
}

TEST_F(Report, APeriodWithoutACycleAsksForNoFile)
{
    korimo::testing::storeThreeCycles(conn);
    ScriptedDialogs dialogs;
    // Way 2 with a period in 2023, before every stored start.
    dialogs.chooseWay(platform::Chosen{2, QDate(2023, 1, 1), QDate(2023, 12, 31)});
    exportPdfCommand(nullptr, conn);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
              QStringList{QStringLiteral("所选范围内没有周期，无需导出！")});
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Save).isEmpty());
}

TEST_F(Report, WithoutCyclesThereIsNothingToReport)
{
    ScriptedDialogs dialogs;
    exportPdfCommand(nullptr, conn);
    // With no cycles, the command stops before asking which cycles to report or where to save.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{QStringLiteral("没有周期数据，无需导出！")});
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Save).isEmpty());
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Choice).isEmpty());
}

TEST(ReportTexts, TheAnalysisLineNamesTheShiftOrSaysItWasNotFound)
{
    CycleRecord rising;
    rising.startDate = toDateTimeValue(QDate(2024, 1, 1));
    rising.days = 28;
    const std::vector<korimo::testing::FixtureDay> days = korimo::testing::risingCycle();
    for (std::size_t k = 0; k < days.size(); ++k)
        rising.records.push_back(
            {static_cast<int>(k) + 1, *rising.startDate + static_cast<double>(k), days[k].temperature, {}, {}, {}});
    // risingCycle rises on day 15, so ovulation is estimated a day earlier, 2024/1/14, and the
    // high phase runs 28 − 15 + 1 = 14 days.
    EXPECT_EQ(analysisLine(findTemperatureShift(cycleDaysOf(rising))),
              QStringLiteral("升温日：第15天（2024/1/15）　覆盖线：36.40　排卵日(估计)：2024/1/14　高温期天数：14天"));
    // A default ShiftAnalysis, with no shift, makes every figure read 未检出.
    EXPECT_EQ(analysisLine(ShiftAnalysis{}),
              QStringLiteral("升温日：未检出　覆盖线：未检出　排卵日(估计)：未检出　高温期天数：未检出"));
}

// The report's chart is the draw command's picture of the same cycle, with the coverline on it.
TEST_F(Report, TheChartOfACycleIsTheOneTheDrawCommandDraws)
{
    korimo::testing::storeThreeCycles(conn);
    for (const qint64 id : {1, 2}) {
        Query cycles(conn), records(conn);
        cycles.setSql(QStringLiteral("select * from Comment where 编号=%1").arg(id));
        cycles.open();
        Chart drawn;
        drawn.resize(Chart::kDefaultWidth, Chart::kDefaultHeight);
        drawCurve(cycles, records, drawn);

        const std::vector<CycleRecord> file = readCycleRecords(conn);
        // file[id - 1] is taken to be the cycle the query above selected by that id.
        const CycleRecord& record = file[static_cast<std::size_t>(id - 1)];
        const CycleAnalysis analysis = analysisOf(file).cycles[static_cast<std::size_t>(id - 1)];
        Chart reported;
        reported.resize(Chart::kDefaultWidth, Chart::kDefaultHeight);
        drawCycle(reported, record, analysis);
        // The report's chart carries an overlay only when the analysis found a shift.
        EXPECT_EQ(reported.overlay().isEmpty(), !analysis.shift) << id;
        // With the report's overlay put on the drawn chart, the two images must match pixel for
        // pixel, so the overlay is the only difference between them.
        drawn.setOverlay(reported.overlay());
        EXPECT_EQ(reported.renderImage(), drawn.renderImage()) << id;
    }
}

// The coverline on a cycle's chart is the one the analysis found, never one read back from the
// line drawn: a disturbed reading stands on the line, hollow, and the rule leaves it out.
TEST(CoverlineOverlay, ComesFromTheAnalysisOfTheCycle)
{
    struct Case {
        const char* name;
        std::vector<korimo::testing::FixtureDay> days;
        std::optional<double> level;
        std::optional<int> day;
        QString label;
    };
    std::vector<korimo::testing::FixtureDay> disturbed = korimo::testing::risingCycle();
    // Higher than every low reading: counted, it would be the coverline and hold the rise back.
    disturbed[9].temperature = 36.9;
    disturbed[9].remark = withDisturbedMark(QString());
    const Case cases[] = {
        {"rising", korimo::testing::risingCycle(), 36.4, 15, QStringLiteral("覆盖线 36.40")},
        {"a disturbed high reading before the rise", disturbed, 36.4, 15, QStringLiteral("覆盖线 36.40")},
        {"flat", korimo::testing::flatCycle(28), std::nullopt, std::nullopt, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CycleRecord cycle;
        cycle.id = 1;
        cycle.startDate = toDateTimeValue(QDate(2024, 1, 1));
        cycle.days = 28;
        for (std::size_t k = 0; k < c.days.size(); ++k) {
            const korimo::testing::FixtureDay& d = c.days[k];
            // Readings of 0 or less become no reading; the two middle fields are given as －.
            cycle.records.push_back({static_cast<int>(k) + 1, *cycle.startDate + static_cast<double>(k),
                                     d.temperature > 0 ? std::optional(d.temperature) : std::nullopt,
                                     QStringLiteral("－"), QStringLiteral("－"), d.remark});
        }
        const CycleAnalysis analysis = analysisOf({cycle}).cycles[0];
        Chart chart;
        drawCycle(chart, cycle, analysis);
        const ChartOverlay& overlay = chart.overlay();
        // Every day with a reading stays on the line, the disturbed one included, so the count is
        // the number of days with a temperature above 0.
        EXPECT_EQ(chart.lineSeries().count(), static_cast<int>(std::count_if(c.days.begin(), c.days.end(), [](auto& d) {
                      return d.temperature > 0;
                  })));
        // The flat cycle has no shift and so no overlay.
        if (!c.level) {
            EXPECT_TRUE(overlay.isEmpty());
            continue;
        }
        ASSERT_TRUE(overlay.level && overlay.day);
        // Still 36.40 on day 15: the 36.9 of day 10 is left out of the coverline.
        EXPECT_DOUBLE_EQ(*overlay.level, *c.level);
        EXPECT_EQ(*overlay.day, *c.day);
        EXPECT_EQ(overlay.levelLabel, c.label);
    }
}

} // namespace
