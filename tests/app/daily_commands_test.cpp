// "今天" and "新周期" on the real window: which cycle they select, which day and cell they leave
// current, what they ask and refuse.
#include "app/main_window.h"
#include "chart/chart.h"
#include "data/query.h"
#include "data/values.h"
#include "fixed_today.h"
#include "forwarding_dialogs.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "twelve_cycles.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::testing;
using Kind = ScriptedDialogs::Kind;

namespace {

constexpr int kNote = 2;
constexpr int kTemperature = 2;

qint64 drawnCycle(const TFrm_Main& w)
{
    return Q2(w)->fieldByName(QStringLiteral("编号")).asInteger();
}

QDate currentDay(const TFrm_Main& w)
{
    return toDate(Q2(w)->fieldByName(QStringLiteral("日期")).asDateTime());
}

// The main part of the button, away from its menu arrow.
void clickToday(const TFrm_Main& w)
{
    QToolButton* today = ToolButton17(w);
    QTest::mouseClick(today, Qt::LeftButton, {}, QPoint(today->width() / 3, today->height() / 2));
}

// Today's reading can be typed at once: the records grid has the focus, its editor is open on
// today's 体温.
void expectEditorOnToday(const TFrm_Main& w, const QDate& today)
{
    EXPECT_EQ(currentDay(w), today);
    EXPECT_EQ(DBGrid2(w)->currentColumn(), kTemperature);
    ASSERT_TRUE(DBGrid2(w)->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), DBGrid2(w)->editor());
}

class Today : public ::testing::Test {
protected:
    Today() : cycles(folder) { }
    std::unique_ptr<TFrm_Main> start()
    {
        auto w = startProgram(folder);
        dialogs.clear();
        return w;
    }

    ProgramFolder folder;
    TwelveCycles cycles;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(Today, InTheLastCycleOpensTodaysReadingAndItIsStored)
{
    FixedToday today(TwelveCycles::today());
    auto w = start();
    clickToday(*w);
    EXPECT_EQ(Q1(*w)->currentIndex(), TwelveCycles::kCycles - 1);
    EXPECT_EQ(drawnCycle(*w), cycles.ids.back());
    EXPECT_EQ(Series1(*w).count(), TwelveCycles::kToday - 1) << "the cycle is drawn";
    expectEditorOnToday(*w, TwelveCycles::today());

    typeKeys(DBGrid2(*w), QStringLiteral("36.45"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    press(Button4(*w));
    Stored stored(folder);
    auto days = stored.days(cycles.ids.back());
    days->moveTo(TwelveCycles::kToday - 1);
    EXPECT_EQ(days->fieldByName(QStringLiteral("体温")).asFloat(), 36.45);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(Today, InAMiddleCycleSelectsThatCycle)
{
    const QDate day = TwelveCycles::start(5).addDays(3);
    FixedToday today(day);
    auto w = start();
    clickToday(*w);
    EXPECT_EQ(Q1(*w)->currentIndex(), 5);
    EXPECT_EQ(drawnCycle(*w), cycles.ids[5]);
    expectEditorOnToday(*w, day);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(Today, StoresWhatIsBeingTypedFirst)
{
    FixedToday today(TwelveCycles::today());
    auto w = start();
    clickCell(DBGrid1(*w), 0, kNote);
    typeKeys(DBGrid1(*w), QStringLiteral("x"));
    clickToday(*w);
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment where 说明='x'")), 1);
    expectEditorOnToday(*w, TwelveCycles::today());
}

TEST_F(Today, InNoCycleAsksForTheFirstDayOfANewCycle)
{
    // The last cycle ended on 2026-12-02 and no new one was started; her period began two days ago.
    const QDate day(2026, 12, 10);
    FixedToday today(day);
    const QString ask = QStringLiteral("没有包含今天（2026/12/10）的周期。\n新周期的第一天（月经来潮的那一天）：");
    {
        auto w = start();
        clickToday(*w); // the question is cancelled
        EXPECT_EQ(dialogs.texts(), QStringList{ask});
        EXPECT_EQ(dialogs.shown().front().date, day) << "today is proposed";
        EXPECT_EQ(Q1(*w)->recordCount(), TwelveCycles::kCycles);
        EXPECT_FALSE(DBGrid2(*w)->isEditing());
    }
    auto w = start();
    dialogs.chooseDate(day.addDays(-2));
    clickToday(*w);
    ASSERT_EQ(dialogs.texts(), (QStringList{ask, QStringLiteral("新周期从2026/12/8开始，共28天。")}));
    EXPECT_EQ(Q1(*w)->recordCount(), TwelveCycles::kCycles + 1);
    EXPECT_EQ(toDate(Q1(*w)->fieldByName(QStringLiteral("起始日期")).asDateTime()), day.addDays(-2));
    EXPECT_EQ(drawnCycle(*w), Q1(*w)->fieldByName(QStringLiteral("编号")).asInteger());
    EXPECT_EQ(Q2(*w)->recordCount(), 28);
    // Today is its third day, and today's reading is typed there.
    expectEditorOnToday(*w, day);
    EXPECT_EQ(Q2(*w)->fieldByName(QStringLiteral("序号")).asInteger(), 3);
}

// The message of "新周期" comes once the new cycle is drawn behind it, and when it is closed today's
// reading can be typed at once, as after "今天".
TEST_F(Today, NewCycleDrawsTheCycleBeforeItsMessageAndOpensTodaysReading)
{
    const QDate day = TwelveCycles::today().addDays(20); // day 35 of the last cycle of 28
    FixedToday today(day);
    auto w = start();
    struct DrawnAtMessage final : ForwardingDialogs {
        DrawnAtMessage(ScriptedDialogs& to, TFrm_Main& window) : ForwardingDialogs(to), w(window) { }
        void message(QWidget* p, const QString& t) override
        {
            drawnThen = drawnCycle(w);
            ForwardingDialogs::message(p, t);
        }
        TFrm_Main& w;
        qint64 drawnThen = 0;
    } watch(dialogs, *w);
    dialogs.chooseDate(day.addDays(-1));
    N6(*w)->trigger();
    const qint64 id = Q1(*w)->fieldByName(QStringLiteral("编号")).asInteger();
    EXPECT_EQ(watch.drawnThen, id);
    expectEditorOnToday(*w, day);
    EXPECT_EQ(Q2(*w)->fieldByName(QStringLiteral("序号")).asInteger(), 2);
}

TEST_F(Today, OnTheDemonstrationDataOnlyMovesToTodaysCycle)
{
    const QDate day(2026, 11, 19);
    FixedToday today(day);
    folder.addCycle(folder.demoFile(), QDate(2026, 10, 1), 30, QStringLiteral("演示一"), {{36.4}});
    const qint64 holding = folder.addCycle(folder.demoFile(), QDate(2026, 10, 31), 30, QStringLiteral("演示二"),
                                           {{36.5}});
    auto w = start();
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    ASSERT_TRUE(CheckBox1(*w)->isChecked());
    clickToday(*w);
    EXPECT_EQ(drawnCycle(*w), holding);
    EXPECT_EQ(currentDay(*w), day);
    EXPECT_FALSE(DBGrid2(*w)->isEditing());
    EXPECT_TRUE(dialogs.shown().empty());

    // No cycle of the demonstration data holds the day: nothing to move to, and nothing offered.
    FixedToday later(QDate(2027, 3, 1));
    clickToday(*w);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("演示数据中没有包含今天（2027/3/1）的周期。")});
    EXPECT_EQ(drawnCycle(*w), holding);
}

TEST_F(Today, NewCycleAsksForTheFirstDayAndShowsTheNewCycle)
{
    FixedToday today(TwelveCycles::today());
    auto w = start();
    dialogs.chooseDate(TwelveCycles::today());
    N6(*w)->trigger();
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].kind, Kind::Date);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("新周期的第一天（月经来潮的那一天）："));
    EXPECT_EQ(dialogs.shown()[0].date, TwelveCycles::today()) << "today is proposed";
    // The last cycle lasted 14 days: (5 × 28 + 14) / 6 = 25.67, so 26 days.
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("新周期从2026/11/19开始，共26天。上一周期改为14天。"));
    const qint64 id = Q1(*w)->fieldByName(QStringLiteral("编号")).asInteger();
    EXPECT_EQ(Q1(*w)->recordCount(), TwelveCycles::kCycles + 1);
    EXPECT_EQ(drawnCycle(*w), id);
    EXPECT_EQ(Q2(*w)->currentIndex(), 0) << "its first day, today, is current";
    EXPECT_EQ(Q2(*w)->fieldByName(QStringLiteral("月经")).asText(), QStringLiteral("√"));
    EXPECT_EQ(Series2(*w).count(), 1) << "the ▲ of its first day is drawn";
}

TEST_F(Today, NewCycleCancelledOrOnTheDemonstrationDataChangesNothing)
{
    FixedToday today(TwelveCycles::today());
    auto w = start();
    N6(*w)->trigger(); // the date question is cancelled
    EXPECT_EQ(dialogs.texts(Kind::Date).size(), 1);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(Q1(*w)->recordCount(), TwelveCycles::kCycles);

    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    dialogs.clear();
    N6(*w)->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("演示数据中不允许此操作！")});
}

TEST_F(Today, TheTodayButtonFollowsTheAnalysisAndItsMenuHoldsTheNewCycleAndThePassphrase)
{
    auto w = start();
    const QRect analysis = ToolButton16(*w)->geometry();
    EXPECT_EQ(ToolButton17(*w)->geometry(), QRect(analysis.right() + 1 + 8, 4, 79, 35));
    EXPECT_TRUE(ToolBar1(*w)->contentsRect().contains(ToolButton17(*w)->geometry()));
    EXPECT_EQ(ToolButton17(*w)->text(), QStringLiteral("今天"));
    EXPECT_EQ(ToolButton17(*w)->menu(), PopupMenu3(*w));
    QStringList items;
    for (const QAction* a : PopupMenu3(*w)->actions())
        items << a->text();
    // The toolbar has no room for more buttons: the rarer commands are items of this menu, the
    // switch of the analysis on the chart among them.
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("今天"), QStringLiteral("新周期"), QStringLiteral("在曲线上显示分析"),
                           QString(), QStringLiteral("设置密码")}));
}
