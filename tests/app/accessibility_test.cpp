#include "app/main_window.h"
#include "fixed_today.h"
#include "modal_driver.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "twelve_cycles.h"
#include "window_driver.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleInterface>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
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

// Records the text of every menu item a menu paints, as the user sees it: the item's text, a tab
// and its keys when the menu shows them.
class PaintedMenuItems final : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
            element == CE_MenuItem && item != nullptr && !item->text.isEmpty())
            painted << item->text;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable QStringList painted;
};

// The items of a menu as it paints itself.
QStringList paintedItems(QMenu* menu)
{
    auto* style = new PaintedMenuItems;
    style->setParent(menu);
    menu->setStyle(style);
    menu->ensurePolished();
    menu->adjustSize();
    menu->grab();
    return style->painted;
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

// The editor that opens on a cell is named after the cell's column, as the cell is.
TEST_F(Accessibility, TheCellEditorCarriesItsColumnsName)
{
    folder_.addCycle(QDate(2024, 3, 1), 28, QStringLiteral("三月"), markedDays());
    auto w = startProgram(folder_);
    const struct {
        DbGrid* (*grid)(const TFrm_Main&);
        int column;
        const char* name;
    } cells[] = {
        {DBGrid1, 0, "起始日期"}, {DBGrid1, 1, "天数"}, {DBGrid1, 2, "说明"},
        {DBGrid2, 2, "体温"},     {DBGrid2, 5, "备注"},
    };
    for (const auto& c : cells) {
        DbGrid* grid = c.grid(*w);
        clickCell(grid, 0, c.column);
        grid->showEditor();
        ASSERT_NE(grid->editor(), nullptr) << c.name;
        EXPECT_EQ(spoken(grid->editor(), QAccessible::Name), c.name);
        QTest::keyClick(grid->editor(), Qt::Key_Escape);
    }
}

// "今天" presses as every other button does, its menu beside it: the first action a screen reader
// runs is "press", which runs 今天, and "show menu" opens the menu.
TEST_F(Accessibility, TheTodayButtonPressesAsAButtonAndOffersItsMenu)
{
    TwelveCycles cycles(folder_);
    FixedToday today(TwelveCycles::today());
    auto w = startProgram(folder_);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(ToolButton17(*w));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("今天"));
    EXPECT_TRUE(a->state().hasPopup);
    const QStringList actions = a->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    ASSERT_EQ(actions.first(), QAccessibleActionInterface::pressAction()) << actions.join(u',').toStdString();
    EXPECT_EQ(actions.count(QAccessibleActionInterface::pressAction()), 1);
    EXPECT_EQ(actions.count(QAccessibleActionInterface::showMenuAction()), 1);

    // Press: today's cycle drawn and the editor of today's 体温 open.
    clickCell(DBGrid1(*w), 0, 0);
    a->actionInterface()->doAction(actions.first());
    EXPECT_EQ(Q1(*w)->currentIndex(), TwelveCycles::kCycles - 1);
    EXPECT_TRUE(DBGrid2(*w)->isEditing());
    EXPECT_EQ(Q2(*w)->currentIndex(), TwelveCycles::kToday - 1);

    bool opened = false;
    whenShown<QMenu>([&](QMenu* menu) {
        opened = menu == PopupMenu3(*w);
        QTest::keyClick(menu, Qt::Key_Escape);
        return true;
    });
    a->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_TRUE(serveUntil([&] { return opened; }));
}

// Every menu item with a key shows it beside its text, also where the desktop hides the keys of
// menus that do not hang from a menu bar.
TEST_F(Accessibility, TheMenusShowTheKeysOfTheirItemsWhateverTheDesktopSays)
{
    auto w = startProgram(folder_);
    // What the application is told at its start on such a desktop.
    const bool hidden = QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus);
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, true);
    const QStringList today = paintedItems(PopupMenu3(*w));
    const QStringList records = paintedItems(PopupMenu2(*w));
    QCoreApplication::setAttribute(Qt::AA_DontShowShortcutsInContextMenus, hidden);
    EXPECT_TRUE(today.contains(QStringLiteral("今天\tCtrl+T"))) << today.join(u'|').toStdString();
    EXPECT_TRUE(today.contains(QStringLiteral("新周期\tCtrl+N"))) << today.join(u'|').toStdString();
    EXPECT_TRUE(records.contains(QStringLiteral("标记为不计（此体温不参加分析）\tCtrl+D")))
        << records.join(u'|').toStdString();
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
