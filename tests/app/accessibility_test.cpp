#include "app/main_window.h"
#include "modal_driver.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "window_driver.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace korimo;
using namespace korimo::testing;

namespace {

// What a screen reader is told of a control, through Qt's accessibility interfaces (the same ones
// the desktop's accessibility bus reads; the script beside this test reads them over that bus).
std::string spoken(QObject* control, QAccessible::Text text)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    return a != nullptr ? a->text(text).toStdString() : std::string();
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QAccessibleInterface* cell(DbGrid* grid, int row, int column)
{
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    if (table == nullptr || table->tableInterface() == nullptr)
        return nullptr;
    return table->tableInterface()->cellAt(row, column);
}

std::vector<TestDay> markedDays()
{
    std::vector<TestDay> days(28, TestDay(36.3));
    days[0] = TestDay(36.2, true, false);
    days[1] = TestDay(36.25, true, true);
    days[14] = TestDay(36.8);
    return days;
}

class Accessibility : public ::testing::Test {
protected:
    ProgramFolder folder_;
    ScriptedDialogs dialogs_;
};

TEST_F(Accessibility, TheGridsAreNamedAndCarryTheirHintsAsDescriptions)
{
    auto w = startProgram(folder_);
    EXPECT_EQ(spoken(DBGrid1(*w), QAccessible::Name), "周期列表");
    EXPECT_EQ(spoken(DBGrid2(*w), QAccessible::Name), "体温记录");
    EXPECT_EQ(spoken(DBGrid1(*w), QAccessible::Description), utf8(TFrm_Main::kGrid1Hint));
    // The records grid's hint, then the key that marks a disturbed reading.
    const std::string records = spoken(DBGrid2(*w), QAccessible::Description);
    EXPECT_EQ(records.substr(0, utf8(TFrm_Main::kGrid2Hint).size()), utf8(TFrm_Main::kGrid2Hint));
    EXPECT_NE(records.find("Ctrl+D"), std::string::npos) << records;
    EXPECT_NE(records.find("标记为不计"), std::string::npos) << records;
    // With the mouse hints off, a screen reader still has them.
    N1(*w)->trigger();
    EXPECT_EQ(spoken(DBGrid1(*w), QAccessible::Description), utf8(TFrm_Main::kGrid1Hint));
}

TEST_F(Accessibility, FlagCellsAreReadAsYesOrNoWhileTheyShowTheirMarks)
{
    folder_.addCycle(QDate(2024, 3, 1), 28, QStringLiteral("三月"), markedDays());
    auto w = startProgram(folder_);
    const int menstruation = 3;
    const int intercourse = 4;
    const struct {
        int row, column;
        const char* shown;
        const char* read;
    } cases[] = {
        {1, menstruation, "√", "是"},
        {1, intercourse, "√", "是"},
        {0, intercourse, "－", "否"},
        {5, menstruation, "－", "否"},
    };
    for (const auto& c : cases) {
        const QModelIndex index = DBGrid2(*w)->model()->index(c.row, c.column);
        EXPECT_EQ(utf8(index.data(Qt::DisplayRole).toString()), c.shown);
        QAccessibleInterface* a = cell(DBGrid2(*w), c.row, c.column);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(utf8(a->text(QAccessible::Name)), c.read) << c.row << "," << c.column;
    }
    // Other cells are read as they are shown.
    EXPECT_EQ(utf8(cell(DBGrid2(*w), 1, 2)->text(QAccessible::Name)), "36.25");
}

TEST_F(Accessibility, TheChartDescribesTheDrawnCycleAfterEveryDraw)
{
    folder_.addCycle(QDate(2024, 3, 1), 28, QStringLiteral("三月"), markedDays());
    folder_.addCycle(QDate(2024, 3, 29), 30, QStringLiteral("四月"));
    auto w = startProgram(folder_);
    Chart* chart = DBChart1(*w);
    EXPECT_EQ(spoken(chart, QAccessible::Name), "体温曲线");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(chart)->role(), QAccessible::Chart);
    EXPECT_EQ(spoken(chart, QAccessible::Description),
              "基础体温曲线图：起始日期 2024年3月1日，天数 28。体温 28 个，最低 36.2，最高 36.8。"
              "▲ 月经：第 1、2 天。★ 同房：第 2 天。");

    // Another cycle drawn: the description follows.
    clickCell(DBGrid1(*w), 1, 0);
    EXPECT_EQ(spoken(chart, QAccessible::Description),
              "基础体温曲线图：起始日期 2024年3月29日，天数 30。没有体温记录。没有标记月经或同房的日子。");

    // A reading typed, stored and drawn.
    clickCell(DBGrid1(*w), 0, 0);
    typeIntoCell(DBGrid2(*w), 3, 2, QStringLiteral("37.1"));
    press(Button4(*w));
    press(Button5(*w));
    EXPECT_NE(spoken(chart, QAccessible::Description).find("最高 37.1。"), std::string::npos)
        << spoken(chart, QAccessible::Description);
}

TEST_F(Accessibility, TheChartNamesTheCoverlineWhileItIsShown)
{
    std::vector<TestDay> days;
    const double t[] = {36.30, 36.20, 36.35, 36.30, 36.25, 36.30, 36.40, 36.35, 36.30, 36.25,
                        36.35, 36.30, 36.40, 36.35, 36.55, 36.60, 36.70, 36.65, 36.70, 36.75};
    for (double v : t)
        days.push_back(TestDay(v));
    folder_.addCycle(QDate(2024, 3, 1), 20, QStringLiteral("升温"), days);
    auto w = startProgram(folder_);
    Chart* chart = DBChart1(*w);
    EXPECT_EQ(spoken(chart, QAccessible::Description).find("覆盖线"), std::string::npos);
    whenShown<QDialog>([](QDialog* analysis) {
        control<QCheckBox>(*analysis, "CheckBoxCoverline")->click();
        analysis->close();
        return true;
    });
    control<QToolButton>(*w, "ToolButton16")->click();
    const std::string described = spoken(chart, QAccessible::Description);
    // The lines over the curve, then the line above the chart.
    const std::string coverline = "覆盖线 36.40，升温日为第 15 天，";
    EXPECT_NE(described.find(coverline), std::string::npos) << described;
    const std::string state = "周期状态：已结束，共20天 · 第15天升温（覆盖线36.40）· 高温期6天。";
    EXPECT_EQ(described.substr(described.size() - std::min(described.size(), state.size())), state) << described;
}

TEST_F(Accessibility, TheChartSaysSoWhenNothingIsDrawn)
{
    auto w = startProgram(folder_); // no cycle at all
    EXPECT_EQ(spoken(DBChart1(*w), QAccessible::Description), "基础体温曲线图：还没有绘制曲线。");
}

TEST_F(Accessibility, TheAnalysisTableIsNamed)
{
    folder_.addCycle(QDate(2024, 3, 1), 28, QStringLiteral("三月"), markedDays());
    auto w = startProgram(folder_);
    std::string name;
    whenShown<QDialog>([&](QDialog* analysis) {
        name = spoken(control<QTableWidget>(*analysis, "TableCycles"), QAccessible::Name);
        analysis->close();
        return true;
    });
    control<QToolButton>(*w, "ToolButton16")->click();
    EXPECT_EQ(name, "周期分析结果");
}

} // namespace
