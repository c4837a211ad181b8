#include "analysis/analysis_window.h"
#include "analysis/csv_export.h"
#include "analysis_fixture.h"
#include "data/connection.h"
#include "fixed_today.h"
#include "pdf_text.h"
#include "platform/progress_window.h"
#include "scripted_dialogs.h"
#include "temp_database.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace korimo;
using namespace korimo::analysis;
using korimo::testing::FixedToday;
using korimo::testing::ScriptedDialogs;
using korimo::testing::TempDatabase;

template <class W> W* control(QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QStringList rowOf(QTableWidget* table, int row)
{
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c)
        cells << (table->item(row, c) != nullptr ? table->item(row, c)->text() : QString());
    return cells;
}

class AnalysisWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn.setConnectionString(db.connectionString());
        korimo::testing::storeThreeCycles(conn);
    }

    AnalysisContext context(bool demonstration = false)
    {
        return {conn, demonstration, false, [this](bool shown) { switches.push_back(shown); }, [this] { ++imports; }};
    }

    TempDatabase db;
    Connection conn;
    ScriptedDialogs dialogs;
    FixedToday today{QDate(2024, 6, 1)}; // every cycle of the file has ended
    std::vector<bool> switches;
    int imports = 0;
};

TEST_F(AnalysisWindow, ShowsEveryCycleWithItsShiftOrNotFound)
{
    TFrmCycleAnalysis window(context());
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("周期分析"));
    auto* table = control<QTableWidget>(window, "TableCycles");
    ASSERT_NE(table, nullptr);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers,
              (QStringList{QStringLiteral("起始日期"), QStringLiteral("天数"), QStringLiteral("说明"),
                           QStringLiteral("升温日"), QStringLiteral("覆盖线"), QStringLiteral("排卵日(估计)"),
                           QStringLiteral("高温期天数"), QStringLiteral("双相"), QStringLiteral("温差"),
                           QStringLiteral("易孕期(估计)"), QStringLiteral("易孕期同房"), QStringLiteral("不计体温"),
                           QStringLiteral("提示")}));
    ASSERT_EQ(table->rowCount(), 3);
    // Dates in the grids' format (the tests fix the Chinese locale: 2024/1/1). The high phase of
    // the first cycle averages 36.657, the six readings before it 36.325: 0.33 apart. Its window
    // runs from day 9 to day 15 and holds the intercourse of day 13.
    EXPECT_EQ(rowOf(table, 0),
              (QStringList{QStringLiteral("2024/1/1"), QStringLiteral("28"), QStringLiteral("复查,带\"引号\"\n第二行"),
                           QStringLiteral("15"), QStringLiteral("36.40"), QStringLiteral("2024/1/14"),
                           QStringLiteral("14"), QStringLiteral("双相"), QStringLiteral("0.33 °C"),
                           QStringLiteral("第9至15天"), QStringLiteral("1次"), QString(), QString()}));
    const QString no = QStringLiteral("未检出");
    // 30 flat readings of an ended cycle: monophasic.
    EXPECT_EQ(rowOf(table, 1),
              (QStringList{QStringLiteral("2024/1/29"), QStringLiteral("30"), QStringLiteral("平稳"), no, no, no, no,
                           QStringLiteral("未见双相"), QStringLiteral("—"),
                           QStringLiteral("未检出升温，无法确定易孕期"), QStringLiteral("—"), QString(), QString()}));
    // No reading at all: neither phase can be told.
    EXPECT_EQ(rowOf(table, 2),
              (QStringList{QStringLiteral("2024/2/28"), QStringLiteral("3"), QString(), no, no, no, no,
                           QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("未检出升温，无法确定易孕期"),
                           QStringLiteral("—"), QString(), QString()}));
    // Read-only.
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(AnalysisWindow, ShowsTheStatisticsAboveTheTable)
{
    TFrmCycleAnalysis window(context());
    auto* statistics = control<QLabel>(window, "LabelStatistics");
    ASSERT_NE(statistics, nullptr);
    // (28 + 30 + 3) / 3 = 20.3; the next start: 2024-02-28 plus 20 days.
    EXPECT_EQ(statistics->text(),
              QStringLiteral("周期数：3　平均天数：20.3天　最短：3天　最长：30天\n"
                             "检出升温的周期：1个　平均高温期天数：14.0天　估计下次周期开始：2024/3/19"));
    EXPECT_LT(statistics->geometry().bottom(), control<QTableWidget>(window, "TableCycles")->geometry().top());
}

TEST_F(AnalysisWindow, ARunningCycleIsMarkedAndLeftOutOfTheLengths)
{
    // The third cycle, 2024-02-28 with 3 days, ends on 2024-03-01: that day it is still running.
    FixedToday running(QDate(2024, 3, 1));
    TFrmCycleAnalysis window(context());
    auto* table = control<QTableWidget>(window, "TableCycles");
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("3(进行中)"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("30"));
    // It is counted, but the lengths are those of the two ended cycles, and the next start is
    // its own start plus their average: 2024-02-28 plus 29 days.
    EXPECT_EQ(control<QLabel>(window, "LabelStatistics")->text(),
              QStringLiteral("周期数：3　平均天数：29.0天　最短：28天　最长：30天\n"
                             "检出升温的周期：1个　平均高温期天数：14.0天　估计下次周期开始：2024/3/28"));
}

TEST_F(AnalysisWindow, TheAnalysisSwitchTellsTheMainWindowAtOnce)
{
    TFrmCycleAnalysis window(context());
    window.show();
    auto* box = control<QCheckBox>(window, "CheckBoxCoverline");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("在曲线上显示分析"));
    EXPECT_FALSE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(switches, (std::vector<bool>{true, false}));

    // A window opened while the analysis is shown starts with the box ticked.
    AnalysisContext shown = context();
    shown.coverlineShown = true;
    TFrmCycleAnalysis again(shown);
    EXPECT_TRUE(control<QCheckBox>(again, "CheckBoxCoverline")->isChecked());
}

TEST_F(AnalysisWindow, HasItsFourButtonsAndCloses)
{
    TFrmCycleAnalysis window(context());
    window.show();
    EXPECT_EQ(control<QPushButton>(window, "ButtonExportCsv")->text(), QStringLiteral("导出CSV"));
    EXPECT_EQ(control<QPushButton>(window, "ButtonExportPdf")->text(), QStringLiteral("导出PDF"));
    EXPECT_EQ(control<QPushButton>(window, "ButtonImportCsv")->text(), QStringLiteral("导入CSV"));
    auto* close = control<QPushButton>(window, "ButtonClose");
    EXPECT_EQ(close->text(), QStringLiteral("关闭"));
    EXPECT_EQ(window.minimumSize(), window.maximumSize()); // fixed size
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(AnalysisWindow, ImportIsRefusedOnTheDemonstrationDataButExportWorks)
{
    TFrmCycleAnalysis window(context(true));
    window.show();
    QTest::mouseClick(control<QPushButton>(window, "ButtonImportCsv"), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("演示数据中不允许此操作！")});
    EXPECT_EQ(imports, 0);

    dialogs.clear();
    QTemporaryDir dir;
    dialogs.choose(dir.filePath(QStringLiteral("演示.csv")));
    QTest::mouseClick(control<QPushButton>(window, "ButtonExportCsv"), Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("演示.csv"))));
}

TEST_F(AnalysisWindow, AnImportShowsTheNewCyclesAndTellsTheMainWindow)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    {
        dialogs.choose(path);
        TFrmCycleAnalysis exporting(context());
        QTest::mouseClick(control<QPushButton>(exporting, "ButtonExportCsv"), Qt::LeftButton);
    }
    conn.execute(QStringLiteral("delete from Heat"));
    conn.execute(QStringLiteral("delete from Comment"));

    TFrmCycleAnalysis window(context());
    window.show();
    ASSERT_EQ(control<QTableWidget>(window, "TableCycles")->rowCount(), 0);
    dialogs.clear();
    dialogs.choose(path);
    QTest::mouseClick(control<QPushButton>(window, "ButtonImportCsv"), Qt::LeftButton);
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
              QStringList{QStringLiteral("导入完成：新增3个周期，58条体温记录；0个周期的起始日期已存在，未导入。"
                                         "共读取59行数据。")}); // and one line of the cycle without days
    EXPECT_EQ(control<QTableWidget>(window, "TableCycles")->rowCount(), 3);
}

// Four cycles stored out of date order, two of them starting on the same day.
void storeCyclesOutOfOrder(Connection& conn)
{
    conn.execute(QStringLiteral("delete from Heat"));
    conn.execute(QStringLiteral("delete from Comment"));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 3, 1), 28, QStringLiteral("三月"), {});
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 30, QStringLiteral("一月"), {});
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 2, 1), 29, QStringLiteral("二月"), {});
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 31, QStringLiteral("一月又一个"), {});
}

TEST_F(AnalysisWindow, CyclesComeByTheirStartOldestFirstAndTiesInTheOrderTheyWereMade)
{
    storeCyclesOutOfOrder(conn);
    TFrmCycleAnalysis window(context());
    auto* table = control<QTableWidget>(window, "TableCycles");
    ASSERT_EQ(table->rowCount(), 4);
    QStringList notes;
    for (int r = 0; r < 4; ++r)
        notes << table->item(r, 2)->text();
    EXPECT_EQ(notes,
              (QStringList{QStringLiteral("一月"), QStringLiteral("一月又一个"), QStringLiteral("二月"),
                           QStringLiteral("三月")}));
}

// Presses 取消 in the progress window of the work that starts next, as soon as it shows; the
// window shows at the first step, as it does once the work has taken half a second.
class CancelTheNextWork {
public:
    CancelTheNextWork()
    {
        platform::ProgressWindow::setShowAfter(std::chrono::milliseconds(0));
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("FrmProgress") && w->isVisible()) {
                    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
                    pressed_ = true;
                    timer_.stop();
                }
        });
        timer_.start();
    }
    ~CancelTheNextWork() { platform::ProgressWindow::setShowAfter(std::chrono::milliseconds(500)); }
    bool pressed() const { return pressed_; }

private:
    QTimer timer_;
    bool pressed_ = false;
};

TEST_F(AnalysisWindow, ACancelledExportLeavesNoFileBehind)
{
    for (const char* button : {"ButtonExportPdf", "ButtonExportCsv"}) {
        TFrmCycleAnalysis window(context());
        window.show();
        QTemporaryDir dir;
        dialogs.clear();
        dialogs.choose(dir.filePath(QStringLiteral("报告")));
        CancelTheNextWork cancel;
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
        EXPECT_TRUE(cancel.pressed()) << button;
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << button;
        EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Message).isEmpty()) << button;
    }
}

TEST_F(AnalysisWindow, ACancelledImportStoresNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cyclesCsv(readCycleRecords(conn)));
    file.close();
    conn.execute(QStringLiteral("delete from Heat"));
    conn.execute(QStringLiteral("delete from Comment"));

    TFrmCycleAnalysis window(context());
    window.show();
    dialogs.choose(path);
    CancelTheNextWork cancel;
    QTest::mouseClick(control<QPushButton>(window, "ButtonImportCsv"), Qt::LeftButton);
    EXPECT_TRUE(cancel.pressed());
    EXPECT_EQ(imports, 0);
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(korimo::testing::rowsIn(db.path(), QStringLiteral("select * from Comment")), 0);
    EXPECT_EQ(korimo::testing::rowsIn(db.path(), QStringLiteral("select * from Heat")), 0);
    EXPECT_EQ(control<QTableWidget>(window, "TableCycles")->rowCount(), 0);
}

TEST_F(AnalysisWindow, AClickOrEnterOnARowChoosesThatCycle)
{
    std::vector<qint64> chosen;
    AnalysisContext c = context();
    c.cycleChosen = [&](qint64 id) { chosen.push_back(id); };
    storeCyclesOutOfOrder(conn); // ids 4 (三月), 5 (一月), 6 (二月), 7 (一月又一个), after 1 to 3
    TFrmCycleAnalysis window(c);
    QSignalSpy signal(&window, &TFrmCycleAnalysis::cycleChosen);
    window.show();
    auto* table = control<QTableWidget>(window, "TableCycles");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(3, 1)).center());
    ASSERT_EQ(signal.count(), 1);
    EXPECT_EQ(signal.at(0).at(0).toLongLong(), 4); // the last row, 三月

    // By keyboard: up to the row above, Enter. Enter chooses the row and presses no button.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Up);
    QTest::keyClick(table, Qt::Key_Return);
    ASSERT_EQ(signal.count(), 2);
    EXPECT_EQ(signal.at(1).at(0).toLongLong(), 6); // 二月
    EXPECT_EQ(chosen, (std::vector<qint64>{4, 6})) << "what the main window hears";
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(window.isVisible());
}

// A cycle of rising readings (the first higher day is day 15) as a file holds it, every day dated
// 起始日期 + 序号 - 1.
CycleRecord risingRecord(std::int64_t id, const QDate& start)
{
    CycleRecord c;
    c.id = id;
    c.startDate = toDateTimeValue(start);
    c.days = 28;
    const std::vector<korimo::testing::FixtureDay> days = korimo::testing::risingCycle();
    for (std::size_t k = 0; k < days.size(); ++k)
        c.records.push_back({static_cast<int>(k) + 1, *c.startDate + static_cast<double>(k),
                             days[k].temperature > 0 ? std::optional<double>(days[k].temperature) : std::nullopt,
                             QStringLiteral("－"), QStringLiteral("－"), QString()});
    return c;
}

TEST_F(AnalysisWindow, AnImportedDayWithoutADateIsDatedFromTheStartAndSoIsTheOvulation)
{
    conn.execute(QStringLiteral("delete from Heat"));
    conn.execute(QStringLiteral("delete from Comment"));
    // Day 15, the first higher day: without a 日期 in one cycle, with one of another month in the
    // other (a stored file may hold one; it is kept as it stands).
    CycleRecord undated = risingRecord(1, QDate(2024, 1, 1));
    undated.records[14].date.reset();
    CycleRecord foreign = risingRecord(2, QDate(2024, 3, 1));
    foreign.records[14].date = toDateTimeValue(QDate(2023, 7, 9));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dates.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cyclesCsv(std::vector<CycleRecord>{undated, foreign}));
    file.close();

    TFrmCycleAnalysis window(context());
    window.show();
    dialogs.choose(path);
    QTest::mouseClick(control<QPushButton>(window, "ButtonImportCsv"), Qt::LeftButton);
    auto* table = control<QTableWidget>(window, "TableCycles");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 5)->text(), QStringLiteral("2024/1/14"));
    EXPECT_EQ(table->item(1, 5)->text(), QStringLiteral("2024/3/14"));

    const std::vector<CycleRecord> stored = readCycleRecords(conn);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].records[14].date, toDateTimeValue(QDate(2024, 1, 15)));
    EXPECT_EQ(stored[1].records[14].date, toDateTimeValue(QDate(2023, 7, 9)));
}

} // namespace

namespace {

std::vector<korimo::testing::FixtureDay> readings(const std::vector<double>& temperatures)
{
    std::vector<korimo::testing::FixtureDay> days;
    for (const double t : temperatures)
        days.push_back({t, false, false, QString()});
    return days;
}

// Low readings up to `lastLow`, then high ones up to day `records`.
std::vector<korimo::testing::FixtureDay> riseAfter(int lastLow, int records)
{
    std::vector<double> t(static_cast<std::size_t>(lastLow), 36.3);
    while (static_cast<int>(t.size()) < records)
        t.push_back(t.size() % 2 == 0 ? 36.8 : 36.75);
    return readings(t);
}

} // namespace

TEST_F(AnalysisWindow, OnlyTheCyclesDaysCountAndACycleWithoutDaysIsStillRunning)
{
    conn.execute(QStringLiteral("delete from Heat"));
    conn.execute(QStringLiteral("delete from Comment"));
    // 天数 20 over 28 day rows, the rise on day 22; then a cycle whose 天数 was emptied, its 20
    // day records rising on day 15.
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 20, QString(), riseAfter(21, 28));
    const qint64 open = korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 21), 20, QString(), riseAfter(14, 20));
    conn.execute(QStringLiteral("update Comment set 天数 = null where 编号 = %1").arg(open));

    TFrmCycleAnalysis window(context());
    auto* table = control<QTableWidget>(window, "TableCycles");
    ASSERT_EQ(table->rowCount(), 2);
    const QString no = QStringLiteral("未检出");
    EXPECT_EQ(rowOf(table, 0).mid(3, 4), (QStringList{no, no, no, no}));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("(进行中)"));
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("15"));
    EXPECT_EQ(table->item(1, 6)->text(), QStringLiteral("6(进行中)")); // days 15 to 20
    // The running cycle is no length: the one ended cycle gives them all.
    EXPECT_EQ(control<QLabel>(window, "LabelStatistics")->text(),
              QStringLiteral("周期数：2　平均天数：20.0天　最短：20天　最长：20天\n"
                             "检出升温的周期：1个　平均高温期天数：无　估计下次周期开始：2024/2/10"));
}

TEST_F(AnalysisWindow, ARunningCyclesHighPhaseCountsUpToToday)
{
    conn.execute(QStringLiteral("delete from Heat"));
    conn.execute(QStringLiteral("delete from Comment"));
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 28, QString(), riseAfter(14, 28));
    // Planned for 100 days, the rise on day 12; today is its day 20.
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 29), 100, QString(), riseAfter(11, 20));
    FixedToday day20(QDate(2024, 2, 17));
    TFrmCycleAnalysis window(context());
    auto* table = control<QTableWidget>(window, "TableCycles");
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 6)->text(), QStringLiteral("14"));
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("12"));
    EXPECT_EQ(table->item(1, 6)->text(), QStringLiteral("9(进行中)"));
    EXPECT_TRUE(control<QLabel>(window, "LabelStatistics")->text().contains(QStringLiteral("平均高温期天数：14.0天")));
}

TEST_F(AnalysisWindow, AReadingMarkedInItsRemarkIsLeftOutAndListed)
{
    conn.execute(QStringLiteral("delete from Heat"));
    conn.execute(QStringLiteral("delete from Comment"));
    // A fever on day 13 of a cycle that rises on day 15: unmarked it would be the first higher day.
    std::vector<korimo::testing::FixtureDay> days = korimo::testing::risingCycle();
    days[12] = {37.4, false, true, QStringLiteral("【不计】发烧38度")};
    korimo::testing::storeFixtureCycle(conn, QDate(2024, 1, 1), 28, QString(), days);

    TFrmCycleAnalysis window(context());
    auto* table = control<QTableWidget>(window, "TableCycles");
    ASSERT_EQ(table->rowCount(), 1);
    // Day 13 is no longer one of the six before day 15 either: they are days 8 to 12 and 14, the
    // highest 36.35.
    const QStringList row = rowOf(table, 0);
    EXPECT_EQ(row[3], QStringLiteral("15")) << "升温日";
    EXPECT_EQ(row[4], QStringLiteral("36.35")) << "覆盖线";
    EXPECT_EQ(row[11], QStringLiteral("第13天")) << "不计体温";
    // Day 13 lies in the window, days 9 to 15: its intercourse counts all the same.
    EXPECT_EQ(row[10], QStringLiteral("1次")) << "易孕期同房";

    // Taking the mark away gives the reading back to the rule.
    conn.execute(QStringLiteral("update Heat set 备注 = '发烧38度' where 序号 = 13"));
    TFrmCycleAnalysis again(context());
    EXPECT_EQ(control<QTableWidget>(again, "TableCycles")->item(0, 3)->text(), QStringLiteral("13"));
    EXPECT_EQ(control<QTableWidget>(again, "TableCycles")->item(0, 11)->text(), QString());
}

TEST_F(AnalysisWindow, EveryCellTellsItsWholeTextInItsTooltip)
{
    TFrmCycleAnalysis window(context());
    auto* table = control<QTableWidget>(window, "TableCycles");
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            EXPECT_EQ(table->item(r, c)->toolTip(), table->item(r, c)->text());
}

namespace {

// The texts of one page of a PDF, without blanks.
QString pdfPage(const QString& path, int page)
{
    return korimo::testing::joined(korimo::testing::pageText(path, page));
}

} // namespace

// Rows chosen with Ctrl and Shift go into the report when she asks for the selected cycles; each
// click still draws its row, as before.
TEST_F(AnalysisWindow, TheReportCanHoldTheRowsSelectedInTheTable)
{
    std::vector<qint64> chosen;
    AnalysisContext c = context();
    c.cycleChosen = [&](qint64 id) { chosen.push_back(id); };
    storeCyclesOutOfOrder(conn); // by 起始日期: 一月 (5), 一月又一个 (7), 二月 (6), 三月 (4)
    TFrmCycleAnalysis window(c);
    window.show();
    auto* table = control<QTableWidget>(window, "TableCycles");
    ASSERT_EQ(table->rowCount(), 4);
    const auto click = [table](int row, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, keys, table->visualItemRect(table->item(row, 1)).center());
    };
    click(0, {});
    click(2, Qt::ControlModifier);
    EXPECT_EQ(chosen, (std::vector<qint64>{5, 6})) << "every click draws its row";
    // Shift and an arrow key add the row below.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(table->selectionModel()->selectedRows().size(), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("选中.pdf"));
    dialogs.chooseWay(platform::Chosen{1, {}, {}});
    dialogs.choose(path);
    QTest::mouseClick(control<QPushButton>(window, "ButtonExportPdf"), Qt::LeftButton);
    ASSERT_FALSE(dialogs.texts(ScriptedDialogs::Kind::Choice).isEmpty());
    const ScriptedDialogs::Shown& asked = dialogs.shown().front();
    EXPECT_EQ(asked.choices[1].text, QStringLiteral("周期分析表中选中的周期（3个）(&S)"));
    EXPECT_EQ(korimo::testing::pdfInfo(path).pages, 1 + 3);
    const QString overview = pdfPage(path, 1);
    EXPECT_TRUE(overview.contains(QStringLiteral("本报告共3个周期"))) << overview.toStdString();
    EXPECT_TRUE(overview.contains(QStringLiteral("2024/1/1至2024/3/1"))) << overview.toStdString();
    // The second row, 一月又一个, was not selected.
    const QStringList notes = {QStringLiteral("说明：一月"), QStringLiteral("说明：二月"),
                               QStringLiteral("说明：三月")};
    for (int page = 2; page <= 4; ++page)
        EXPECT_TRUE(pdfPage(path, page).contains(notes[page - 2])) << page;
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{QStringLiteral("报告导出成功：3个周期。")});
}

TEST_F(AnalysisWindow, TheReportHoldsEveryCycleUnlessSheChoosesOtherwise)
{
    TFrmCycleAnalysis window(context());
    window.show();
    auto* table = control<QTableWidget>(window, "TableCycles");
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 1)).center());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("全部.pdf"));
    dialogs.choose(path); // the question answered as it opens: all of them
    QTest::mouseClick(control<QPushButton>(window, "ButtonExportPdf"), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts(ScriptedDialogs::Kind::Choice).size(), 1);
    EXPECT_EQ(dialogs.shown().front().proposed, 0);
    EXPECT_EQ(dialogs.shown().front().choices[1].text, QStringLiteral("周期分析表中选中的周期（1个）(&S)"));
    EXPECT_EQ(korimo::testing::pdfInfo(path).pages, 1 + 3);
}
