/*
 * Clicks the main window's "周期分析" tool button and checks the modal analysis window it opens, from
 * its place in the toolbar to what it does to the main window's data and chart. Each test builds
 * its own ProgramFolder and ScriptedDialogs, starts the program, and acts inside the window
 * through withAnalysisWindow. That helper queues its work before the click, because the click does
 * not return until the modal window closes. The chart overlay, the Q1 cursor and the grids are
 * read afterwards to see what the window changed.
 */
#include "analysis/analysis_window.h"
#include "app/main_window.h"
#include "chart/chart.h"
#include "data/query.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace korimo;
using korimo::testing::clickCell;
using korimo::testing::ProgramFolder;
using korimo::testing::ScriptedDialogs;
using korimo::testing::startProgram;
using korimo::testing::TestDay;

namespace {

// A failed lookup is recorded as a non-fatal failure naming the control, and nullptr is returned,
// so a caller that goes on to use the pointer relies on a later ASSERT.
template <class W> W* control(QWidget& window, const char* name)
{
    W* w = window.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// 28 days: low to day 14, a clear rise from day 15 over the coverline 36.40.
std::vector<TestDay> risingDays()
{
    // Days 1 to 14 peak at 36.40 (days 7 and 13); day 15's 36.55 is the first reading above that,
    // which is why the tests expect a coverline of 36.4 and a shift on day 15.
    const double t[] = {36.30, 36.20, 36.35, 36.30, 36.25, 36.30, 36.40, 36.35, 36.30, 36.25,
                        36.35, 36.30, 36.40, 36.35, 36.55, 36.60, 36.70, 36.65, 36.70, 36.75,
                        36.70, 36.65, 36.70, 36.75, 36.70, 36.65, 36.60, 36.50};
    std::vector<TestDay> days;
    for (double v : t)
        days.push_back({v});
    return days;
}

// Clicks "周期分析" and acts on the analysis window while its modal display runs.
void withAnalysisWindow(TFrm_Main& w, const std::function<void(QDialog&)>& act)
{
    bool acted = false;
    // A zero timer runs only once the event loop turns, which first happens inside the modal loop
    // the click below starts, so activeModalWidget is then the analysis window. An ASSERT here
    // leaves only the lambda, and acted stays false.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<analysis::TFrmCycleAnalysis*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        act(*window);
        acted = true;
        // The window is closed only if act did not close it already; without this the modal loop
        // would never end and the click would not return.
        if (window->isVisible())
            window->close();
    });
    QTest::mouseClick(control<QToolButton>(w, "ToolButton16"), Qt::LeftButton);
    // Fails if the queued work never ran, for example when the click opened no modal window.
    EXPECT_TRUE(acted);
}

void clickCoverlineBox(QDialog& window)
{
    QTest::mouseClick(control<QCheckBox>(window, "CheckBoxCoverline"), Qt::LeftButton);
}

} // namespace

TEST(AnalysisCommand, TheButtonStandsAfterTheDemonstrationSwitchAndMovesNothing)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    auto* button = control<QToolButton>(*w, "ToolButton16");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("周期分析"));
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    auto* demo = control<QCheckBox>(*w, "CheckBox1");
    // The button sits 12 pixels right of the checkbox, at the other buttons' size. Worked: the
    // checkbox spans x 528 to 652, so the button starts at 652 + 1 + 12 = 665.
    EXPECT_EQ(button->geometry(), QRect(demo->geometry().right() + 1 + 12, 4, 79, 35));
    EXPECT_LE(button->geometry().right(), button->parentWidget()->width());
    // The items before it keep their places.
    const char* names[] = {"ToolButton10", "ToolButton1", "ToolButton6", "ToolButton8", "ToolButton15", "ToolButton13"};
    // A step of 87 is the 79-pixel width plus an 8-pixel gap, so ToolButton10 starts at 2 and
    // ToolButton13 at 437.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(control<QToolButton>(*w, names[i])->geometry(), QRect(2 + 87 * i, 4, 79, 35)) << names[i];
    EXPECT_EQ(demo->geometry(), QRect(2 + 87 * 6 + 4, 4, 125, 35));
}

TEST(AnalysisCommand, TheButtonOpensTheModalAnalysisWindowInTheMainWindowsFont)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2024, 1, 1), 28, QStringLiteral("a"), risingDays());
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    withAnalysisWindow(*w, [&](QDialog& window) {
        EXPECT_TRUE(window.isModal());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("周期分析"));
        EXPECT_EQ(window.font(), w->font());
        EXPECT_EQ(control<QTableWidget>(window, "TableCycles")->rowCount(), 1);
    });
    // No message box may appear on the way into or out of the window.
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(AnalysisCommand, WhatIsBeingTypedIsStoredBeforeTheWindowReadsTheFile)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2024, 1, 1), 3, QStringLiteral("a"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    auto* records = control<DbGrid>(*w, "DBGrid2");
    ASSERT_NE(records, nullptr);
    // Typed into day 2's temperature, the editor still open.
    records->setFocus();
    clickCell(records, 1, 2);
    // The editor is left open with the text unstored, so the check inside the window proves the
    // store happened before the window read the file.
    korimo::testing::typeKeys(records, QStringLiteral("36.7"));
    withAnalysisWindow(*w, [&](QDialog&) {
        korimo::testing::Stored stored(folder);
        EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 序号=2 and 体温=36.7")), 1);
    });
}

TEST(AnalysisCommand, TheCoverlineSwitchDrawsOnTheChartAndOffGivesTheSamePictureBack)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2024, 1, 1), 28, QStringLiteral("rising"), risingDays());
    folder.addCycle(QDate(2024, 1, 29), 28, QStringLiteral("flat"), std::vector<TestDay>(28, TestDay(36.5)));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    auto* chart = control<Chart>(*w, "DBChart1");
    // Captured before the switch, so the last comparison proves that switching off restores every
    // pixel.
    const QImage plain = chart->renderImage();
    EXPECT_TRUE(chart->overlay().isEmpty()); // off at start

    withAnalysisWindow(*w, clickCoverlineBox);
    ASSERT_TRUE(chart->overlay().level.has_value());
    EXPECT_DOUBLE_EQ(*chart->overlay().level, 36.4);
    EXPECT_EQ(chart->overlay().levelLabel, QStringLiteral("覆盖线 36.40"));
    EXPECT_EQ(chart->overlay().day, 15.0);
    EXPECT_NE(chart->renderImage(), plain);

    // It follows every draw while it is on: a cycle without a shift has none.
    clickCell(control<DbGrid>(*w, "DBGrid1"), 1, 0);
    EXPECT_TRUE(chart->overlay().isEmpty());
    clickCell(control<DbGrid>(*w, "DBGrid1"), 0, 0);
    EXPECT_FALSE(chart->overlay().isEmpty());

    // The window remembers it is on; switching it off gives the very picture back.
    withAnalysisWindow(*w, [](QDialog& window) {
        EXPECT_TRUE(control<QCheckBox>(window, "CheckBoxCoverline")->isChecked());
        clickCoverlineBox(window);
    });
    EXPECT_TRUE(chart->overlay().isEmpty());
    EXPECT_EQ(chart->renderImage(), plain);
}

TEST(AnalysisCommand, AnImportReadsTheCyclesGridAgainAndDrawsTheFirstCycle)
{
    ProgramFolder source;
    source.addCycle(QDate(2024, 1, 1), 28, QStringLiteral("rising"), risingDays());
    source.addCycle(QDate(2024, 1, 29), 5, QStringLiteral("short"));
    // The directory and the CSV in it are removed when the test ends.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("cycles.csv"));
    ScriptedDialogs dialogs;
    {
        auto exporting = startProgram(source);
        dialogs.choose(csv);
        withAnalysisWindow(*exporting, [](QDialog& window) {
            QTest::mouseClick(control<QPushButton>(window, "ButtonExportCsv"), Qt::LeftButton);
        });
    }

    ProgramFolder empty;
    auto w = startProgram(empty);
    ASSERT_EQ(w->findChild<Query*>(QStringLiteral("Q1"))->recordCount(), 0);
    // Drops what the export showed, so the check below sees only the import's message.
    dialogs.clear();
    dialogs.choose(csv);
    withAnalysisWindow(*w, [](QDialog& window) {
        QTest::mouseClick(control<QPushButton>(window, "ButtonImportCsv"), Qt::LeftButton);
    });
    // 28 readings from the rising cycle plus 5 from the short one give the 33 rows.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
              QStringList{QStringLiteral("导入完成：新增2个周期，33条体温记录；0个周期的起始日期已存在，未导入。"
                                         "共读取33行数据。")});
    EXPECT_EQ(w->findChild<Query*>(QStringLiteral("Q1"))->recordCount(), 2);
    EXPECT_EQ(control<DbGrid>(*w, "DBGrid2")->model()->rowCount(), 28);
    // After the import the first cycle, 28 days long, is the one drawn.
    EXPECT_EQ(control<Chart>(*w, "DBChart1")->lineSeries().count(), 28);
}

TEST(AnalysisCommand, OnTheDemonstrationDataTheWindowShowsItsCyclesAndRefusesTheImport)
{
    ProgramFolder folder;
    folder.addCycle(folder.demoFile(), QDate(2024, 1, 1), 28, QStringLiteral("demo"), risingDays());
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // Switches the main window to the demonstration data before the analysis window opens.
    QTest::mouseClick(control<QCheckBox>(*w, "CheckBox1"), Qt::LeftButton);
    withAnalysisWindow(*w, [&](QDialog& window) {
        auto* table = control<QTableWidget>(window, "TableCycles");
        ASSERT_EQ(table->rowCount(), 1);
        // Column 3 holds the shift day, 15 for risingDays.
        EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("15"));
        QTest::mouseClick(control<QPushButton>(window, "ButtonImportCsv"), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("演示数据中不允许此操作！")});
}

TEST(AnalysisCommand, AClickOnARowDrawsThatCycleAndTheCyclesGridKeepsItCurrent)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2024, 3, 1), 28, QStringLiteral("三月"), risingDays());
    folder.addCycle(QDate(2024, 1, 1), 10, QStringLiteral("一月"), std::vector<TestDay>(10, TestDay(36.5)));
    // A 5-day cycle with only 3 readings, so the chart and the records grid can be told apart
    // below.
    folder.addCycle(QDate(2024, 2, 1), 5, QStringLiteral("二月"), std::vector<TestDay>(3, TestDay(36.6)));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    auto* chart = control<Chart>(*w, "DBChart1");
    ASSERT_EQ(chart->lineSeries().count(), 28) << "start-up draws the first cycle of the grid";
    withAnalysisWindow(*w, [&](QDialog& window) {
        auto* table = control<QTableWidget>(window, "TableCycles");
        ASSERT_EQ(table->rowCount(), 3);
        // The table lists the cycles by their start: 一月, 二月, 三月.
        const auto clickRow = [table](int row) {
            // Clicks the centre of the row's column 2 cell, as a user would.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualItemRect(table->item(row, 2)).center());
        };
        clickRow(0);
        EXPECT_EQ(chart->lineSeries().count(), 10);
        EXPECT_EQ(control<DbGrid>(*w, "DBGrid2")->model()->rowCount(), 10);
        clickRow(1);
        EXPECT_EQ(chart->lineSeries().count(), 3);
        // The chart counts the 3 stored readings while the records grid lists all 5 days of the
        // cycle.
        EXPECT_EQ(control<DbGrid>(*w, "DBGrid2")->model()->rowCount(), 5);
    });
    Query* cycles = w->findChild<Query*>(QStringLiteral("Q1"));
    // Q1 stays on the last cycle clicked in the window after the window closes.
    EXPECT_EQ(cycles->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("二月"));
    // The grid lists the cycles as stored: 二月 is its third row.
    EXPECT_EQ(cycles->currentIndex(), 2);
    EXPECT_EQ(control<DbGrid>(*w, "DBGrid1")->currentIndex().row(), 2);
    EXPECT_TRUE(dialogs.shown().empty());
}
