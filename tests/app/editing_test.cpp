/*
 * Drives the main window's two grids and its buttons as a user would, then checks both the
 * window's queries and what reached the data file. Button1 begins a new cycle row in the cycles
 * grid (DBGrid1 over Q1), Button2 saves it and Button3 deletes the current cycle after a
 * confirmation. The records grid (DBGrid2 over Q2) holds the current cycle's days, and Button5
 * draws again. Stored opens its own connection to the folder, so assertions see stored rows, not
 * the window's pending edits. ScriptedDialogs records every box shown and supplies the replies set
 * with answer().
 */
#include "app/main_window.h"
#include "chart/chart.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/values.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace korimo;
using namespace korimo::testing;
using korimo::testing::cellCenter;
using korimo::testing::clickCell;
using korimo::testing::press;
using korimo::testing::ProgramFolder;
using korimo::testing::ScriptedDialogs;
using korimo::testing::startProgram;
using korimo::testing::Stored;
using korimo::testing::TestDay;
using korimo::testing::typeIntoCell;
using korimo::testing::typeText;
using Kind = ScriptedDialogs::Kind;

namespace {

// Grid columns.
constexpr int kStart = 0, kDays = 1, kNote = 2;
// These are the records grid's columns; column 1 is not used by these tests.
constexpr int kNumber = 0, kTemperature = 2, kMenses = 3, kIntercourse = 4, kRemark = 5;

// Reads a field by its UTF-8 name as text, which is how the flag values √, － and 是 are compared.
QString text(Query& q, const char* field)
{
    return q.fieldByName(QString::fromUtf8(field)).asText();
}

// Enters a new cycle through the grid: "新增周期", the three cells, "保存周期".
void enterCycle(TFrm_Main& w, const QString& start, const QString& days, const QString& note = {})
{
    press(Button1(w));
    // Button1 leaves Q1 on the new row, so its current index is the grid row the cells are typed
    // into.
    const int row = Q1(w)->currentIndex();
    typeText(DBGrid1(w), QString()); // focus the grid on the new row
    // An empty argument leaves its cell untouched, which lets the refusal test save a row with no
    // start date or no length.
    if (!start.isEmpty())
        typeIntoCell(DBGrid1(w), row, kStart, start);
    if (!days.isEmpty())
        typeIntoCell(DBGrid1(w), row, kDays, days);
    if (!note.isEmpty())
        typeIntoCell(DBGrid1(w), row, kNote, note);
    // Save is pressed even when every cell was skipped, so the caller sees the save command's own
    // check message.
    press(Button2(w));
}

} // namespace

TEST(CycleEditing, ANewCycleGetsOneDatedDayPerDay)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    enterCycle(*w, QStringLiteral("2010-01-30"), QStringLiteral("3"), QStringLiteral("abc"));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const qint64 id = Q1(*w)->fieldByName(QStringLiteral("编号")).asInteger();
    ASSERT_GT(id, 0);
    Stored stored(folder);
    auto days = stored.days(id);
    // A 3-day cycle from 30 January crosses into February: 序号 runs 1 to 3, and each date is the
    // start plus 序号 minus 1.
    ASSERT_EQ(days->recordCount(), 3);
    const QDate expected[] = {QDate(2010, 1, 30), QDate(2010, 1, 31), QDate(2010, 2, 1)};
    for (int d = 0; d < 3; ++d, days->next()) {
        EXPECT_EQ(days->fieldByName(QStringLiteral("序号")).asInteger(), d + 1);
        EXPECT_EQ(toDate(days->fieldByName(QStringLiteral("日期")).asDateTime()), expected[d]);
        // New days start unflagged, with － in both flag fields and no temperature.
        EXPECT_EQ(text(*days, "月经"), QStringLiteral("－"));
        EXPECT_EQ(text(*days, "同房"), QStringLiteral("－"));
        EXPECT_TRUE(days->fieldByName(QStringLiteral("体温")).isNull());
    }
    // The saved cycle is drawn and its days fill the records grid, the first day current.
    EXPECT_EQ(Q2(*w)->recordCount(), 3);
    EXPECT_EQ(Q2(*w)->recNo(), 1);
    // Three days give a bottom axis reaching 4, one more than the length.
    EXPECT_EQ(DBChart1(*w)->bottomAxis().maximum(), 4);
}

// A start date as Chinese users write it, typed with a Chinese input method's full-width digits.
TEST(CycleEditing, AStartDateWrittenTheChineseWayIsTaken)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    press(Button1(*w));
    const int row = Q1(*w)->currentIndex();
    DbGrid* grid = DBGrid1(*w);
    typeText(grid, QString()); // focus the grid on the new row
    grid->setCurrentColumn(kStart);
    // Full-width digits with 年, 月 and 日 must parse to 9 December 2026, which becomes the first
    // stored day's date.
    typeText(grid, QStringLiteral("２０２６年１２月９日"));
    typeIntoCell(grid, row, kDays, QStringLiteral("3"));
    press(Button2(*w));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    Stored stored(folder);
    auto days = stored.days(Q1(*w)->fieldByName(QStringLiteral("编号")).asInteger());
    ASSERT_EQ(days->recordCount(), 3);
    EXPECT_EQ(toDate(days->fieldByName(QStringLiteral("日期")).asDateTime()), QDate(2026, 12, 9));
}

// The checks themselves are a table in the tests of the cycle commands; here, how the window
// shows a refusal: its message, nothing stored, a typed row kept for mending, and a new row nobody
// typed into dropped as the grid lost the focus to the button.
TEST(CycleEditing, ARefusedSaveShowsTheChecksMessageAndKeepsOnlyATypedRow)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);

    // Neither start nor length is typed, so the refusal asks for a start date, the untouched new
    // row is gone, and Q1 is back in Browse with no rows.
    enterCycle(*w, QString(), QString());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("请输入起始日期！")});
    EXPECT_EQ(Q1(*w)->state(), Query::State::Browse);
    EXPECT_EQ(Q1(*w)->rowCount(), 0);

    dialogs.clear();
    // A length of 101 is one over the limit the message names; since this row was typed into, Q1
    // stays in Insert with its one row.
    enterCycle(*w, QStringLiteral("2010-01-01"), QStringLiteral("101"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("超过100天请拆分为多个周期，否则曲线不直观！")});
    EXPECT_EQ(Q1(*w)->state(), Query::State::Insert);
    EXPECT_EQ(Q1(*w)->rowCount(), 1);

    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment")), 0) << "nothing stored";
}

TEST(CycleEditing, AddingTwiceAddsOneRowAndStoresTheTypedRowFirst)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("old"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // The edit to the existing row is still pending when Button1 is pressed. The first press
    // stores it, and the second press adds no further row while one new row is already open.
    typeIntoCell(DBGrid1(*w), 0, kNote, QStringLiteral("typed"));
    press(Button1(*w));
    press(Button1(*w));
    EXPECT_EQ(Q1(*w)->rowCount(), 2);
    EXPECT_EQ(Q1(*w)->state(), Query::State::Insert);
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment where 说明='typed'")), 1);
}

TEST(CycleDeletion, NoKeepsEverythingAndAnUnsavedRowHasNothingToDelete)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("a"));
    folder.addCycle(QDate(2010, 2, 1), 28, QStringLiteral("b"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // With answer(false) the confirmation returns No, so both cycles and all 56 day rows, 2 × 28,
    // remain.
    dialogs.answer(false);
    press(Button3(*w));
    EXPECT_EQ(dialogs.texts(Kind::Confirm), QStringList{QStringLiteral("确定要删除吗，删除后数据无法恢复！")});
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment")), 2);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat")), 56);

    dialogs.clear();
    // A fresh unsaved row is current, so delete reports there is nothing to delete and no
    // confirmation is counted.
    press(Button1(*w));
    press(Button3(*w));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("没有数据，无需删除！")});
}

TEST(CycleDeletion, AnUntouchedNewRowIsDroppedAndTheLastCycleIsAskedFor)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("a"));
    folder.addCycle(QDate(2010, 2, 1), 28, QStringLiteral("b"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    press(Button1(*w));
    // Clicking into the new row without typing leaves it untouched. Delete then drops it and asks
    // once about the last stored cycle, b, leaving a with its 28 days and Q1 on record 1.
    clickCell(DBGrid1(*w), 2, kNote); // into the new row, typing nothing
    dialogs.answer(true);
    press(Button3(*w));
    EXPECT_EQ(dialogs.texts(Kind::Confirm).size(), 1);
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment where 说明='b'")), 0);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment where 说明='a'")), 1);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat")), 28);
    EXPECT_EQ(Q1(*w)->recNo(), 1);
}

TEST(CycleDeletion, DeletingShowsTheFirstCycleAndTheLastOneEmptiesEverything)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("a"), {TestDay(36.5, true)});
    folder.addCycle(QDate(2010, 2, 1), 30, QStringLiteral("b"), {TestDay(36.6, true)});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // Row 1 is cycle b; after it is deleted, the first cycle a is current and drawn, with 28 days
    // and a bottom axis reaching 29.
    clickCell(DBGrid1(*w), 1, kNote);
    dialogs.answer(true);
    press(Button3(*w));
    EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("a"));
    EXPECT_EQ(Q2(*w)->recordCount(), 28);
    EXPECT_EQ(DBChart1(*w)->bottomAxis().maximum(), 29);

    dialogs.answer(true);
    // Deleting the only remaining cycle empties both grids, both chart series and the Heat table.
    press(Button3(*w));
    EXPECT_EQ(DBGrid1(*w)->model()->rowCount(), 0);
    EXPECT_EQ(DBGrid2(*w)->model()->rowCount(), 0);
    EXPECT_EQ(Series1(*w).count(), 0);
    EXPECT_EQ(Series2(*w).count(), 0);
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat")), 0);
}

TEST(CycleDeletion, CtrlDeleteInTheCyclesGridTakesTheDayRecordsWithIt)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("a"), {TestDay(36.5)});
    const qint64 b = folder.addCycle(QDate(2010, 2, 1), 30, QStringLiteral("b"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    DBGrid1(*w)->setFocus();
    QTest::keyClick(DBGrid1(*w), Qt::Key_Delete, Qt::ControlModifier); // answered Cancel
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment")), 2);

    dialogs.answer(true);
    // Moves to cycle b before the second Ctrl+Delete. Both prompts are recorded as OkCancel boxes,
    // the cancelled one first.
    QTest::keyClick(DBGrid1(*w), Qt::Key_Down);
    QTest::keyClick(DBGrid1(*w), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs.texts(Kind::OkCancel),
              (QStringList{QStringLiteral("Delete record?"), QStringLiteral("Delete record?")}));
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment")), 1);
    // Cycle b's 30 day rows go with it, while a's 28 stay.
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 编号=%1").arg(b)), 0);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat")), 28);
    EXPECT_EQ(Series1(*w).count(), 1) << "nothing is redrawn";
}

// Whatever state the cycles grid is in, Ctrl+Delete takes the cycle's days with it; and the
// records grid and the chart then no longer offer the deleted days.
TEST(CycleDeletion, CtrlDeleteTakesTheDaysInEveryStateOfTheGrid)
{
    // These are the four combinations of an open cell editor and typed text in the cycles grid at
    // the moment Ctrl+Delete arrives.
    const struct {
        const char* what;
        bool editorOpen;
        bool typed;
    } cases[] = {
        {"editor open with typed text", true, true},
        {"editor open, nothing typed", true, false},
        {"typed change in the row", false, true},
        {"nothing pending", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("a"), {TestDay(36.5)});
        const qint64 b = folder.addCycle(QDate(2010, 2, 1), 30, QStringLiteral("b"), {TestDay(36.6, true)});
        ScriptedDialogs dialogs;
        auto w = startProgram(folder);
        DBGrid1(*w)->setFocus();
        clickCell(DBGrid1(*w), 1, kNote); // selects and draws b
        ASSERT_EQ(Q2(*w)->recordCount(), 30);
        if (c.editorOpen) {
            // A second click on the already current cell opens its editor, as the assertion
            // checks.
            clickCell(DBGrid1(*w), 1, kNote);
            ASSERT_TRUE(DBGrid1(*w)->isEditing());
            if (c.typed)
                korimo::testing::typeKeys(DBGrid1(*w), QStringLiteral("x"));
        } else if (c.typed) {
            // Without the editor, typing puts Q1 in Edit with the change still unsaved.
            typeIntoCell(DBGrid1(*w), 1, kNote, QStringLiteral("x"));
            ASSERT_EQ(Q1(*w)->state(), Query::State::Edit);
        }
        dialogs.answer(true);
        // The key goes to whichever widget holds the focus, which is the cell editor in the first
        // two cases, so deletion must work from there as well.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(dialogs.texts(Kind::OkCancel), QStringList{QStringLiteral("Delete record?")});
        Stored stored(folder);
        EXPECT_EQ(stored.count(QStringLiteral("select * from Comment")), 1);
        EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 编号=%1").arg(b)), 0);
        EXPECT_EQ(stored.count(QStringLiteral("select * from Heat")), 28);
        // After deletion the records query is closed and both grid and chart are empty, so b's
        // days are no longer offered, and no error box appeared.
        EXPECT_FALSE(Q2(*w)->isOpen());
        EXPECT_EQ(DBGrid2(*w)->model()->rowCount(), 0);
        EXPECT_EQ(Series1(*w).count(), 0);
        EXPECT_EQ(Series2(*w).count(), 0);
        EXPECT_TRUE(dialogs.texts(Kind::Error).isEmpty());
    }
}

TEST(RecordEditing, FlagClicksToggleAndStoreWhenTheRowIsLeft)
{
    ProgramFolder folder;
    const qint64 id = folder.addCycle(QDate(2010, 1, 1), 5, QStringLiteral("a"),
                                      {TestDay(), TestDay(), TestDay(0, false, false, QStringLiteral("x"))});
    {
        Stored setup(folder);
        // Day 3's 月经 is set to 是, a value that is neither flag symbol, so a later click can show
        // such text is left alone.
        setup.conn.execute(QStringLiteral("update Heat set 月经='是' where 序号=3"));
    }
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    DBGrid2(*w)->setFocus();
    clickCell(DBGrid2(*w), 0, kMenses);
    // Clicking the 月经 cell of the current row toggles － to √ at once; later clicks switch it back
    // and forth.
    EXPECT_EQ(text(*Q2(*w), "月经"), QStringLiteral("√"));
    clickCell(DBGrid2(*w), 0, kRemark); // elsewhere in the row
    clickCell(DBGrid2(*w), 0, kMenses);
    EXPECT_EQ(text(*Q2(*w), "月经"), QStringLiteral("－"));
    clickCell(DBGrid2(*w), 0, kRemark);
    clickCell(DBGrid2(*w), 0, kMenses);
    EXPECT_EQ(text(*Q2(*w), "月经"), QStringLiteral("√"));

    // The 同房 cell of another day: the first day's change is stored, the new cell toggles.
    clickCell(DBGrid2(*w), 1, kIntercourse);
    EXPECT_EQ(Q2(*w)->recNo(), 2);
    EXPECT_EQ(text(*Q2(*w), "同房"), QStringLiteral("√"));
    Stored stored(folder);
    {
        auto days = stored.days(id);
        // Moving to day 2 stored day 1's last toggle, √, in the file.
        EXPECT_EQ(text(*days, "月经"), QStringLiteral("√"));
    }

    // A double click on a flag cell that is not current toggles twice.
    QTest::mouseDClick(DBGrid2(*w)->viewport(), Qt::LeftButton, {}, cellCenter(DBGrid2(*w), 3, kMenses));
    // The double click's first click makes day 4 current and toggles it, and its second click
    // toggles it back, ending at －.
    EXPECT_EQ(Q2(*w)->recNo(), 4);
    EXPECT_EQ(text(*Q2(*w), "月经"), QStringLiteral("－"));

    // Other text is left alone.
    clickCell(DBGrid2(*w), 2, kMenses);
    // 是 is not a flag symbol, so the click leaves it unchanged.
    EXPECT_EQ(text(*Q2(*w), "月经"), QStringLiteral("是"));

    // Leaving the grid stores the pending change.
    press(Button5(*w));
    auto days = stored.days(id);
    days->next();
    // Day 2's 同房 toggle reaches the file only now; the second stored row is day 2.
    EXPECT_EQ(text(*days, "同房"), QStringLiteral("√"));
}

TEST(RecordEditing, ATypedTemperatureIsStoredBeforeAnotherCycleIsDrawn)
{
    ProgramFolder folder;
    const qint64 a = folder.addCycle(QDate(2010, 1, 1), 5, QStringLiteral("a"));
    folder.addCycle(QDate(2010, 2, 1), 6, QStringLiteral("b"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // Types 36.55 into day 2 of cycle a, leaving Q2 in Edit.
    clickCell(DBGrid2(*w), 1, kTemperature);
    typeText(DBGrid2(*w), QStringLiteral("36.55"));
    EXPECT_EQ(Q2(*w)->state(), Query::State::Edit);
    // Only the press is sent first, so the stored value can be checked before the release selects
    // and draws cycle b.
    QTest::mousePress(DBGrid1(*w)->viewport(), Qt::LeftButton, {}, cellCenter(DBGrid1(*w), 1, kNote));
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 编号=%1 and 体温=36.55").arg(a)), 1)
        << "stored as the focus left the grid, before the click draws";
    QTest::mouseRelease(DBGrid1(*w)->viewport(), Qt::LeftButton, {}, cellCenter(DBGrid1(*w), 1, kNote));
    // After the release, cycle b's six days fill the records grid, and no box was shown.
    EXPECT_EQ(Q2(*w)->recordCount(), 6);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(RecordEditing, RecordsGridIsReadOnlyWhileAnUnsavedCycleIsCurrent)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 5, QStringLiteral("a"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // With an unsaved cycle current, the records grid refuses typing and Q2 stays in Browse.
    press(Button1(*w));
    clickCell(DBGrid2(*w), 0, kTemperature);
    EXPECT_TRUE(DBGrid2(*w)->isReadOnly());
    typeText(DBGrid2(*w), QStringLiteral("36"));
    EXPECT_EQ(Q2(*w)->state(), Query::State::Browse);
    clickCell(DBGrid2(*w), 1, kMenses); // the toggle still works
    EXPECT_EQ(text(*Q2(*w), "月经"), QStringLiteral("√"));
}

TEST(RecordEditing, TheRecordsGridNeverBeginsARowOfItsOwn)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    DBGrid2(*w)->setFocus();
    // Insert in the records grid leaves Q2 browsing its three days.
    QTest::keyClick(DBGrid2(*w), Qt::Key_Insert);
    EXPECT_EQ(Q2(*w)->state(), Query::State::Browse);
    EXPECT_EQ(Q2(*w)->rowCount(), 3);

    // An empty records list (a cycle whose days were all removed), and one never opened.
    {
        Stored setup(folder);
        // All day rows are removed through a separate connection, and Button5 then reopens Q2 on
        // zero rows.
        setup.conn.execute(QStringLiteral("delete from Heat"));
    }
    press(Button5(*w));
    ASSERT_EQ(Q2(*w)->rowCount(), 0);
    DBGrid2(*w)->setFocus();
    // Typing, Down, Insert, a click in the viewport and Button4 are each tried on the empty list;
    // none adds a row to Q2 or to the file.
    typeText(DBGrid2(*w), QStringLiteral("36"));
    QTest::keyClick(DBGrid2(*w), Qt::Key_Down);
    QTest::keyClick(DBGrid2(*w), Qt::Key_Insert);
    QTest::mouseClick(DBGrid2(*w)->viewport(), Qt::LeftButton, {}, QPoint(120, 10));
    press(Button4(*w));
    EXPECT_EQ(Q2(*w)->rowCount(), 0);
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat")), 0);
    EXPECT_TRUE(dialogs.shown().empty());

    ProgramFolder empty;
    // A program started on a folder with no cycles never opens Q2, and Button4 there shows no box.
    auto fresh = startProgram(empty);
    press(Button4(*fresh));
    EXPECT_FALSE(Q2(*fresh)->isOpen());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(RecordEditing, CtrlDeleteOfADayAndSaveCycleBringsItBackEmpty)
{
    ProgramFolder folder;
    std::vector<TestDay> values(7, TestDay(36.5, true, true, QStringLiteral("r")));
    const qint64 id = folder.addCycle(QDate(2010, 1, 1), 7, QStringLiteral("a"), values);
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // Row 4 is day 5; after the yes answer, Ctrl+Delete removes its stored row and leaves six.
    clickCell(DBGrid2(*w), 4, kNumber);
    dialogs.answer(true);
    QTest::keyClick(DBGrid2(*w), Qt::Key_Delete, Qt::ControlModifier);
    Stored stored(folder);
    EXPECT_EQ(stored.days(id)->recordCount(), 6);
    // Saving the cycle with Button2 brings the missing day back with no temperature, no flags, an
    // empty remark and its date, 1 January plus 4 days.
    press(Button2(*w));
    auto days = stored.days(id);
    ASSERT_EQ(days->recordCount(), 7);
    ASSERT_TRUE(days->locate(QStringLiteral("编号;序号"), {id, 5}));
    EXPECT_TRUE(days->fieldByName(QStringLiteral("体温")).isNull());
    EXPECT_EQ(text(*days, "月经"), QStringLiteral("－"));
    EXPECT_EQ(text(*days, "备注"), QString());
    EXPECT_EQ(toDate(days->fieldByName(QStringLiteral("日期")).asDateTime()), QDate(2010, 1, 5));
}

TEST(Demonstration, EveryDataEntryCommandIsRefusedButDrawingWorks)
{
    ProgramFolder folder;
    folder.addCycle(folder.demoFile(), QDate(2010, 1, 1), 5, QStringLiteral("demo"), {TestDay(36.5)});
    folder.addCycle(folder.demoFile(), QDate(2010, 2, 1), 6, QStringLiteral("demo 2"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // The check box switches the window to the demonstration data, where both cycles were added.
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    for (QPushButton* b : {Button1(*w), Button2(*w), Button3(*w), Button4(*w)})
        press(b);
    // Each of the four buttons is refused with the same message.
    EXPECT_EQ(dialogs.texts(), QStringList(4, QStringLiteral("演示数据中不允许此操作！")));
    clickCell(DBGrid2(*w), 0, kMenses);
    // A flag click is refused too, without a box: the flag stays － and Q2 stays in Browse.
    EXPECT_EQ(text(*Q2(*w), "月经"), QStringLiteral("－"));
    EXPECT_EQ(Q2(*w)->state(), Query::State::Browse);
    clickCell(DBGrid1(*w), 1, kNote);
    // Selecting the second demo cycle still draws its six days.
    EXPECT_EQ(Q2(*w)->recordCount(), 6);
}

// A whole cycle entered as a user would: the cycle, then 28 mornings, flags by clicks.
TEST(EndToEnd, A28DayCycleEnteredThroughTheGrids)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    enterCycle(*w, QStringLiteral("2010-03-01"), QStringLiteral("28"), QStringLiteral("三月"));
    ASSERT_EQ(Q2(*w)->recordCount(), 28);

    std::vector<double> temps;
    for (int d = 1; d <= 28; ++d)
        temps.push_back(d <= 14 ? 36.3 + (d % 3) * 0.05 : 36.7 + (d % 2) * 0.05);
    for (int d = 0; d < 28; ++d) {
        // Index 9 is day 10, which is left without a reading.
        if (d == 9)
            continue; // a morning without a reading
        typeIntoCell(DBGrid2(*w), d, kTemperature, QString::number(temps[static_cast<size_t>(d)]));
    }
    // Indices 0 to 4 flag 月经 on days 1 to 5, and indices 12 and 15 flag 同房 on days 13 and 16.
    for (int d = 0; d < 5; ++d)
        clickCell(DBGrid2(*w), d, kMenses);
    for (int d : {12, 15})
        clickCell(DBGrid2(*w), d, kIntercourse);
    // Button5 takes the focus from the records grid, storing the last pending row, and draws the
    // cycle.
    press(Button5(*w));
    ASSERT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    Stored stored(folder);
    const qint64 id = Q1(*w)->fieldByName(QStringLiteral("编号")).asInteger();
    auto days = stored.days(id);
    ASSERT_EQ(days->recordCount(), 28);
    for (int d = 1; d <= 28; ++d, days->next()) {
        if (d == 10)
            EXPECT_TRUE(days->fieldByName(QStringLiteral("体温")).isNull());
        else
            EXPECT_DOUBLE_EQ(days->fieldByName(QStringLiteral("体温")).asFloat(), temps[static_cast<size_t>(d - 1)])
                << d;
        EXPECT_EQ(text(*days, "月经"), d <= 5 ? QStringLiteral("√") : QStringLiteral("－")) << d;
        EXPECT_EQ(text(*days, "同房"), (d == 13 || d == 16) ? QStringLiteral("√") : QStringLiteral("－")) << d;
    }
    const ChartSeries& line = Series1(*w);
    // There are 27 readings with day 10 missing, so point 8 is day 9 and point 9 is day 11.
    ASSERT_EQ(line.count(), 27);
    EXPECT_EQ(line.point(8).x, 9);
    EXPECT_EQ(line.point(9).x, 11);
    EXPECT_DOUBLE_EQ(line.point(9).y, temps[10]);
    // Seven markers: five ▲ for days 1 to 5 and two ★, the last at day 16.
    ASSERT_EQ(Series2(*w).count(), 7);
    EXPECT_EQ(Series2(*w).point(0).label, QStringLiteral("▲"));
    EXPECT_EQ(Series2(*w).point(6).x, 16);
    EXPECT_EQ(Series2(*w).point(6).label, QStringLiteral("★"));
    // The lowest reading, 36.3 on days 3, 6, 9 and 12, puts the left axis minimum at 36.0.
    EXPECT_DOUBLE_EQ(DBChart1(*w)->leftAxis().minimum(), 36.0);
    EXPECT_DOUBLE_EQ(DBChart1(*w)->leftAxis().maximum(), 37.0); // highest 36.75
}
