// What the program finds in the drawn cycle, where she looks every morning: the switch
// "在曲线上显示分析" lays it over the curve and says it in one line above the chart; off, the main
// window is as it always was. And a disturbed reading, marked with Ctrl+D or from the records
// grid's menu, is left out of it.
#include "app/main_window.h"
#include "chart/chart.h"
#include "data/query.h"
#include "fixed_today.h"
#include "modal_driver.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "twelve_cycles.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::testing;

namespace {

constexpr int kTemperature = 2;

QLabel* LabelState(const TFrm_Main& w)
{
    return control<QLabel>(w, "LabelState");
}

QAction* N8(const TFrm_Main& w)
{
    return control<QAction>(w, "N8");
}

QAction* N9(const TFrm_Main& w)
{
    return control<QAction>(w, "N9");
}

QString described(const TFrm_Main& w)
{
    return DBChart1(w)->accessibleDescription();
}

// The switch as she reaches it: the menu of "今天", opened from the keyboard.
void switchFromTheMenu(TFrm_Main& w)
{
    whenShown<QMenu>([&w](QMenu* menu) {
        while (menu->activeAction() != N8(w))
            QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
        return true;
    });
    ToolButton17(w)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(ToolButton17(w), Qt::Key_Down);
}

struct Year {
    Year() : cycles(folder), today(TwelveCycles::today()) { }
    ProgramFolder folder;
    TwelveCycles cycles;
    FixedToday today;
    ScriptedDialogs dialogs;
};

} // namespace

TEST(AnalysisOnTheChart, TheSwitchSaysWhereSheStandsAndFollowsTheDrawnCycle)
{
    Year year;
    auto w = startProgram(year.folder);
    clickCell(DBGrid1(*w), TwelveCycles::kCycles - 1, 0); // today's cycle, day 15, no shift yet
    const QImage spec = DBChart1(*w)->renderImage();
    EXPECT_FALSE(LabelState(*w)->isVisible());
    EXPECT_TRUE(DBChart1(*w)->overlay().isEmpty());

    switchFromTheMenu(*w);
    ASSERT_TRUE(N8(*w)->isChecked());
    EXPECT_TRUE(LabelState(*w)->isVisible());
    // Eleven ended cycles with a shift on day 15 of 28: the rise is expected 14 days before the next
    // start, on day 15 of this cycle, and the ovulation the day before.
    const QString running = LabelState(*w)->text();
    EXPECT_TRUE(running.startsWith(QStringLiteral("第15天 · 尚未检出升温 · 易孕期(估计)"))) << running.toStdString();
    EXPECT_TRUE(running.contains(QStringLiteral("估计下次月经12月3日"))) << running.toStdString();
    const ChartOverlay& overlay = DBChart1(*w)->overlay();
    ASSERT_TRUE(overlay.fertileBand.has_value());
    EXPECT_EQ(overlay.fertileBand->firstDay, 9);
    EXPECT_EQ(overlay.fertileBand->lastDay, 15);
    EXPECT_FALSE(overlay.level.has_value()) << "no coverline before a shift";
    EXPECT_TRUE(described(*w).endsWith(QStringLiteral("周期状态：") + running + QStringLiteral("。")))
        << described(*w).toStdString();

    // An ended cycle: its shift, its coverline and its high phase.
    clickCell(DBGrid1(*w), 0, 0);
    EXPECT_EQ(LabelState(*w)->text(), QStringLiteral("已结束，共28天 · 第15天升温（覆盖线36.35）· 高温期14天"));
    ASSERT_TRUE(DBChart1(*w)->overlay().level.has_value());
    EXPECT_DOUBLE_EQ(*DBChart1(*w)->overlay().level, 36.35);
    EXPECT_EQ(DBChart1(*w)->overlay().day, 15);
    EXPECT_TRUE(described(*w).contains(QStringLiteral("升温日为第 15 天"))) << described(*w).toStdString();
    EXPECT_TRUE(described(*w).contains(LabelState(*w)->text()));

    // Off: the window is the one it always was, the picture to the pixel.
    clickCell(DBGrid1(*w), TwelveCycles::kCycles - 1, 0);
    switchFromTheMenu(*w);
    EXPECT_FALSE(N8(*w)->isChecked());
    EXPECT_FALSE(LabelState(*w)->isVisible());
    EXPECT_TRUE(DBChart1(*w)->overlay().isEmpty());
    EXPECT_EQ(DBChart1(*w)->renderImage(), spec);
    EXPECT_FALSE(described(*w).contains(QStringLiteral("周期状态")));
    EXPECT_TRUE(year.dialogs.shown().empty());
}

TEST(AnalysisOnTheChart, TheSwitchIsRememberedAndIsTheSameInTheAnalysisWindow)
{
    Year year;
    {
        auto w = startProgram(year.folder);
        whenShown<QDialog>([](QDialog* analysis) {
            QCheckBox* box = control<QCheckBox>(*analysis, "CheckBoxCoverline");
            EXPECT_EQ(box->text(), QStringLiteral("在曲线上显示分析"));
            EXPECT_FALSE(box->isChecked());
            box->click();
            analysis->close();
            return true;
        });
        ToolButton16(*w)->click();
        EXPECT_TRUE(N8(*w)->isChecked()) << "the main window's switch follows";
        EXPECT_TRUE(LabelState(*w)->isVisible());
        w->close();
    }
    // The next start shows it at once, and the analysis window's switch agrees.
    auto w = startProgram(year.folder);
    EXPECT_TRUE(N8(*w)->isChecked());
    EXPECT_TRUE(LabelState(*w)->isVisible());
    EXPECT_FALSE(LabelState(*w)->text().isEmpty());
    bool checked = false;
    whenShown<QDialog>([&checked](QDialog* analysis) {
        checked = control<QCheckBox>(*analysis, "CheckBoxCoverline")->isChecked();
        analysis->close();
        return true;
    });
    ToolButton16(*w)->click();
    EXPECT_TRUE(checked);
}

// A fever on day 16 of the first cycle: marked, it is left out, and the shift is found without it.
TEST(AnalysisOnTheChart, CtrlDMarksTheDaysReadingAsDisturbedAndAgainTakesTheMarkAway)
{
    ProgramFolder folder;
    std::vector<TestDay> days;
    for (const double t : {36.30, 36.35, 36.30, 36.25, 36.30, 36.35, 36.30, 36.30, 36.25, 36.30, 36.60, 36.30, 36.35,
                           36.30, 36.70, 36.75, 36.80, 36.75, 36.80})
        days.emplace_back(t);
    const qint64 id = folder.addCycle(QDate(2024, 3, 1), 20, QStringLiteral("发烧"), days);
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    N8(*w)->trigger();
    // Day 11's 36.60 stands above the six before it, but nothing follows it up.
    EXPECT_EQ(DBChart1(*w)->overlay().day, 15);
    EXPECT_DOUBLE_EQ(*DBChart1(*w)->overlay().level, 36.60) << "the fever sets the coverline";

    // Ctrl+D on day 11, with its 体温 cell current.
    clickCell(DBGrid2(*w), 10, kTemperature);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 编号=%1 and 序号=11 and 备注='【不计】'").arg(id)),
              1);
    EXPECT_EQ(DBChart1(*w)->overlay().hollowDays, std::vector<int>{11});
    EXPECT_DOUBLE_EQ(*DBChart1(*w)->overlay().level, 36.35) << "the coverline without the fever";
    EXPECT_TRUE(described(*w).contains(QStringLiteral("第 11 天的体温标为不计"))) << described(*w).toStdString();

    // Her own words stay behind the mark; the menu's item takes the mark away again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    DBGrid2(*w)->showEditor();
    ASSERT_TRUE(DBGrid2(*w)->isEditing());
    QTest::keyClick(DBGrid2(*w)->editor(), Qt::Key_End);
    typeKeys(DBGrid2(*w), QStringLiteral("发烧"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(DBGrid2(*w)->storePendingEdit());
    EXPECT_EQ(Q2(*w)->fieldByName(QStringLiteral("备注")).asText(), QStringLiteral("【不计】发烧"));
    emit PopupMenu2(*w)->aboutToShow();
    EXPECT_TRUE(N9(*w)->isChecked());
    N9(*w)->trigger();
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 编号=%1 and 序号=11 and 备注='发烧'").arg(id)), 1);
    EXPECT_TRUE(DBChart1(*w)->overlay().hollowDays.empty());
    EXPECT_DOUBLE_EQ(*DBChart1(*w)->overlay().level, 36.60);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(u'|').toStdString();
}

TEST(AnalysisOnTheChart, TheMarkIsRefusedOnTheDemonstrationData)
{
    ProgramFolder folder;
    folder.addCycle(folder.demoFile(), QDate(2026, 1, 1), 28, QStringLiteral("demo"), {{36.4, true}});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    clickCell(DBGrid2(*w), 0, kTemperature);
    N9(*w)->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList(QStringLiteral("演示数据中不允许此操作！")));
    EXPECT_EQ(Q2(*w)->fieldByName(QStringLiteral("备注")).asText(), QString());
}
