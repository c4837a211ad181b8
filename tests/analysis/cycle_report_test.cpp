#include "analysis/cycle_chart.h"
#include "analysis/cycle_records.h"
#include "analysis/cycle_report.h"
#include "analysis_fixture.h"
#include "chart/curve.h"
#include "data/connection.h"
#include "data/query.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace korimo;
using namespace korimo::analysis;
using korimo::testing::ScriptedDialogs;
using korimo::testing::TempDatabase;

// The page count and page size of a PDF file, read back by poppler's pdfinfo.
struct PdfInfo {
    int pages = 0;
    QString pageSize;
};

PdfInfo pdfInfo(const QString& path)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(pdfinfo.waitForFinished(30000));
    const QString out = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    PdfInfo info;
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([^\\n]+)")).match(out);
    if (size.hasMatch())
        info.pageSize = size.captured(1).trimmed();
    return info;
}

// A today after every cycle of these tests: they have all ended.
constexpr double kAfterEveryCycle = 80000.0; // in the 2119th year

FileAnalysis analysisOf(const std::vector<CycleRecord>& cycles)
{
    std::vector<CycleDays> days;
    for (const CycleRecord& c : cycles)
        days.push_back(cycleDaysOf(c));
    return analyseCycles(days, kAfterEveryCycle);
}

class Report : public ::testing::Test {
protected:
    void SetUp() override { conn.setConnectionString(db.connectionString()); }

    PdfInfo written()
    {
        const std::vector<CycleRecord> cycles = readCycleRecords(conn);
        QFile file(dir.filePath(QStringLiteral("report.pdf")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        writeReport(file, cycles, analysisOf(cycles));
        file.close();
        return pdfInfo(file.fileName());
    }

    TempDatabase db;
    Connection conn;
    QTemporaryDir dir;
};

TEST_F(Report, EveryCycleOfUpTo40DaysTakesOneA4LandscapePage)
{
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 1, QString(), korimo::testing::flatCycle(1));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 2), 28, QString(), korimo::testing::risingCycle());
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 30), 40, QString(), korimo::testing::flatCycle(40));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 10), 5, QString(), {});
    const PdfInfo info = written();
    EXPECT_EQ(info.pages, 4);
    EXPECT_TRUE(info.pageSize.contains(QStringLiteral("842")) && info.pageSize.contains(QStringLiteral("595")))
        << info.pageSize.toStdString();
    EXPECT_TRUE(info.pageSize.startsWith(QStringLiteral("841")) || info.pageSize.startsWith(QStringLiteral("842")))
        << "landscape: " << info.pageSize.toStdString();
}

TEST_F(Report, ALongerCycleContinuesItsTableOnTheNextPage)
{
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 41, QString(), korimo::testing::flatCycle(41));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 2, 11), 100, QString(), korimo::testing::flatCycle(100));
    EXPECT_EQ(written().pages, 2 + 3);
}

TEST_F(Report, TheCommandWritesTheChosenFile)
{
    korimo::testing::storeThreeCycles(conn);
    ScriptedDialogs dialogs;
    dialogs.choose(dir.filePath(QStringLiteral("报告")));
    exportPdfCommand(nullptr, conn);
    EXPECT_EQ(pdfInfo(dir.filePath(QStringLiteral("报告.pdf"))).pages, 3);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{QStringLiteral("报告导出成功：3个周期。")});
}

TEST_F(Report, WithoutCyclesThereIsNothingToReport)
{
    ScriptedDialogs dialogs;
    exportPdfCommand(nullptr, conn);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{QStringLiteral("没有周期数据，无需导出！")});
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Save).isEmpty());
}

TEST(ReportTexts, TheAnalysisLineNamesTheShiftOrSaysItWasNotFound)
{
    CycleRecord rising;
    rising.startDate = toDateTimeValue(QDate(2024, 1, 1));
    rising.days = 28;
    const std::vector<korimo::testing::FixtureDay> days = korimo::testing::risingCycle();
    for (std::size_t k = 0; k < days.size(); ++k)
        rising.records.push_back({static_cast<int>(k) + 1, *rising.startDate + static_cast<double>(k),
                                  days[k].temperature, {}, {}, {}});
    EXPECT_EQ(analysisLine(findTemperatureShift(cycleDaysOf(rising))),
              QStringLiteral("升温日：第15天（2024/1/15）　覆盖线：36.40　排卵日(估计)：2024/1/14　高温期天数：14天"));
    EXPECT_EQ(analysisLine(ShiftAnalysis{}),
              QStringLiteral("升温日：未检出　覆盖线：未检出　排卵日(估计)：未检出　高温期天数：未检出"));
}

// The report's chart is the draw command's picture of the same cycle, with the coverline on it.
TEST_F(Report, TheChartOfACycleIsTheOneTheDrawCommandDraws)
{
    korimo::testing::storeThreeCycles(conn);
    for (const qint64 id : {1, 2}) {
        Query cycles(conn), records(conn), readings(conn), scratch(conn);
        cycles.setSql(QStringLiteral("select * from Comment where 编号=%1").arg(id));
        cycles.open();
        Chart drawn;
        drawn.resize(Chart::kDefaultWidth, Chart::kDefaultHeight);
        drawCurve(cycles, records, readings, scratch, drawn);

        const CycleRecord record = readCycleRecords(conn)[static_cast<std::size_t>(id - 1)];
        const ShiftAnalysis analysis = findTemperatureShift(cycleDaysOf(record));
        Chart reported;
        reported.resize(Chart::kDefaultWidth, Chart::kDefaultHeight);
        drawCycle(reported, record, analysis);
        EXPECT_EQ(reported.overlay().isEmpty(), !analysis.shift) << id;
        drawn.setOverlay(reported.overlay());
        EXPECT_EQ(reported.renderImage(), drawn.renderImage()) << id;
    }
}

TEST(CoverlineOverlay, ComesFromTheCurveTheChartShows)
{
    Chart chart;
    const std::vector<korimo::testing::FixtureDay> days = korimo::testing::risingCycle();
    for (std::size_t k = 0; k < days.size(); ++k)
        if (days[k].temperature > 0)
            chart.lineSeries().add(static_cast<double>(k) + 1, days[k].temperature);
    const ChartOverlay overlay = coverlineOverlayOf(chart);
    ASSERT_TRUE(overlay.level && overlay.day);
    EXPECT_DOUBLE_EQ(*overlay.level, 36.4);
    EXPECT_EQ(*overlay.day, 15);
    EXPECT_EQ(overlay.levelLabel, QStringLiteral("覆盖线 36.40"));

    chart.lineSeries().clear();
    for (int d = 1; d <= 28; ++d)
        chart.lineSeries().add(d, 36.5);
    EXPECT_TRUE(coverlineOverlayOf(chart).isEmpty());
}

} // namespace
