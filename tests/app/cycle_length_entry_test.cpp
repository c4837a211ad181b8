// A 天数 typed into the cycles grid: whatever the grid stores, a backup of it restores with every
// row, and a length no cycle can have (outside 1 to 100) is never stored, by whichever way the
// row would be stored.
#include "app/main_window.h"
#include "backup/sys_data_bak.h"
#include "data/query.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace korimo;
using namespace korimo::testing;
using Kind = ScriptedDialogs::Kind;

namespace {

constexpr int kStart = 0, kDays = 1, kNote = 2;

const QString kTooManyDays = QStringLiteral("超过100天请拆分为多个周期，否则曲线不直观！");
const QString kDaysOutOfRange = QStringLiteral("天数必须在1到100之间！");
const QString kEnterDays = QStringLiteral("请输入天数！");
const QString kBackupDone = QStringLiteral("数据备份成功！");
const QString kRestoreDone = QStringLiteral("数据恢复成功！请重新运行本系统！");

// Replaces the 天数 of the cycle in the row as the user does: the cell current, its editor open
// with the old text selected, the new text typed over it (none empties the cell), Enter.
void typeDays(DbGrid* grid, int row, const QString& text)
{
    grid->setFocus();
    if (grid->query()->currentIndex() != row || grid->currentColumn() != kDays)
        clickCell(grid, row, kDays);
    grid->showEditor();
    ASSERT_TRUE(grid->isEditing());
    QTest::keyClick(grid->editor(), Qt::Key_Backspace);
    typeKeys(grid, text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Backs the working file up through "数据备份恢复" into a new folder, then restores that backup
// through the same window, answering Yes: how a user moves her data or undoes a mistake.
void backUpAndRestore(TFrm_Main& w, ScriptedDialogs& dialogs)
{
    int ended = 0;
    w.EndProgram = [&] { ++ended; };
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    bool acted = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<backup::TFrmSysDataBak*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        control<QLineEdit>(*window, "Edit1")->setText(target.path() + QLatin1Char('/'));
        QTest::mouseClick(control<QPushButton>(*window, "Button2"), Qt::LeftButton);
        control<QLineEdit>(*window, "Edit2")->setText(target.filePath(QStringLiteral("Data.mdb")));
        dialogs.answer(true);
        QTest::mouseClick(control<QPushButton>(*window, "Button5"), Qt::LeftButton);
        acted = true;
        if (window->isVisible())
            window->close();
    });
    QTest::mouseClick(ToolButton15(w), Qt::LeftButton);
    EXPECT_TRUE(acted);
    EXPECT_EQ(ended, 1) << "a restore that succeeds ends the program";
}

// A list of texts as the failure output shows it.
std::string joined(const QStringList& texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// Runs the action and tells whether a modal window opened meanwhile (it is closed at once).
bool opensAWindow(const std::function<void()>& action)
{
    bool opened = false;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            opened = true;
            window->close();
        }
    });
    closer.start(0);
    action();
    return opened;
}

// A cycle of 30 days whose last two hold readings, and a second one after it.
struct TwoCycles {
    TwoCycles()
    {
        std::vector<TestDay> readings(30, TestDay(36.5));
        readings[28] = TestDay(36.8);
        readings[29] = TestDay(36.9);
        first = folder.addCycle(QDate(2010, 1, 1), 30, QStringLiteral("a"), readings);
        folder.addCycle(QDate(2010, 2, 1), 28, QStringLiteral("b"));
    }
    int stored(const QString& sql) const { return rowsIn(folder.dataFile(), sql); }
    ProgramFolder folder;
    qint64 first = 0;
};

} // namespace

// Shortened in the grid and stored by moving on, a cycle keeps its days 29 and 30 until "保存周期"
// runs on it; its backup holds them and must restore.
TEST(CycleLengthRoundTrip, ACycleShortenedInTheGridRestoresWithTheDaysBeyondItsLength)
{
    TwoCycles data;
    ScriptedDialogs dialogs;
    auto w = startProgram(data.folder);
    typeDays(DBGrid1(*w), 0, QStringLiteral("28"));
    QTest::keyClick(DBGrid1(*w), Qt::Key_Down);
    ASSERT_EQ(Q1(*w)->currentIndex(), 1);
    ASSERT_EQ(data.stored(QStringLiteral("select * from Comment where 天数=28")), 2);
    ASSERT_EQ(data.stored(QStringLiteral("select * from Heat where 编号=%1").arg(data.first)), 30);

    backUpAndRestore(*w, dialogs);
    EXPECT_EQ(joined(dialogs.texts(Kind::Message)), joined({kBackupDone, kRestoreDone}));
    EXPECT_EQ(data.stored(QStringLiteral("select * from Comment")), 2);
    EXPECT_EQ(data.stored(QStringLiteral("select * from Heat")), 58);
    EXPECT_EQ(
        data.stored(
            QStringLiteral("select * from Heat where 编号=%1 and 序号 in (29, 30) and 体温>36.7").arg(data.first)),
        2);
}

TEST(CycleLengthRoundTrip, ACycleWhoseLengthWasEmptiedRestoresWithItsDays)
{
    TwoCycles data;
    ScriptedDialogs dialogs;
    auto w = startProgram(data.folder);
    typeDays(DBGrid1(*w), 0, QString());
    QTest::keyClick(DBGrid1(*w), Qt::Key_Down);
    ASSERT_EQ(Q1(*w)->currentIndex(), 1);
    ASSERT_EQ(data.stored(QStringLiteral("select * from Comment where 天数 is null")), 1);

    backUpAndRestore(*w, dialogs);
    EXPECT_EQ(joined(dialogs.texts(Kind::Message)), joined({kBackupDone, kRestoreDone}));
    EXPECT_EQ(data.stored(QStringLiteral("select * from Comment where 天数 is null and 说明='a'")), 1);
    EXPECT_EQ(data.stored(QStringLiteral("select * from Heat")), 58);
}

// A length no cycle can have is refused as the row would be stored, so the backup holds the
// length the cycle had and restores.
TEST(CycleLengthRoundTrip, ALengthOf500IsNeverStoredAndTheBackupRestores)
{
    TwoCycles data;
    ScriptedDialogs dialogs;
    auto w = startProgram(data.folder);
    typeDays(DBGrid1(*w), 0, QStringLiteral("500"));
    QTest::keyClick(DBGrid1(*w), Qt::Key_Down);
    EXPECT_EQ(joined(dialogs.texts()), joined({kTooManyDays}));
    EXPECT_EQ(Q1(*w)->currentIndex(), 0);
    EXPECT_EQ(data.stored(QStringLiteral("select * from Comment where 天数=500")), 0);

    QTest::keyClick(DBGrid1(*w), Qt::Key_Escape); // gives the row's changes up
    dialogs.clear();
    backUpAndRestore(*w, dialogs);
    EXPECT_EQ(joined(dialogs.texts(Kind::Message)), joined({kBackupDone, kRestoreDone}));
    EXPECT_EQ(data.stored(QStringLiteral("select * from Comment where 天数=30 and 说明='a'")), 1);
    EXPECT_EQ(data.stored(QStringLiteral("select * from Heat")), 58);
}

namespace {

// A 天数 typed into a stored cycle of 30 days, then the row left for the next one.
struct TypedLength {
    const char* name;
    const char* text;
    const QString* refusal;    // the message, nullptr when the row is stored
    std::optional<int> stored; // 天数 afterwards; nullopt: none
};

void PrintTo(const TypedLength& t, std::ostream* os)
{
    *os << t.name;
}

const TypedLength kTypedLengths[] = {
    {"FiveHundred", "500", &kTooManyDays, 30},
    {"HundredAndOne", "101", &kTooManyDays, 30},
    {"Zero", "0", &kDaysOutOfRange, 30},
    {"MinusFive", "-5", &kDaysOutOfRange, 30},
    {"One", "1", nullptr, 1},
    {"Hundred", "100", nullptr, 100},
    {"Empty", "", nullptr, std::nullopt},
};

class TypedCycleLength : public ::testing::TestWithParam<TypedLength> { };

} // namespace

TEST_P(TypedCycleLength, IsStoredByMovingOnOrRefusedWithTheRowKeptAsTyped)
{
    const TypedLength& t = GetParam();
    TwoCycles data;
    ScriptedDialogs dialogs;
    auto w = startProgram(data.folder);
    const QString typed = QString::fromUtf8(t.text);
    typeDays(DBGrid1(*w), 0, typed);
    QTest::keyClick(DBGrid1(*w), Qt::Key_Down);

    if (t.refusal != nullptr) {
        ASSERT_EQ(dialogs.shown().size(), 1u) << joined(dialogs.texts());
        EXPECT_EQ(dialogs.shown()[0].kind, Kind::Message);
        EXPECT_EQ(dialogs.shown()[0].text.toStdString(), t.refusal->toStdString());
        EXPECT_EQ(Q1(*w)->currentIndex(), 0);
        EXPECT_EQ(Q1(*w)->state(), Query::State::Edit);
        EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("天数")).asText(), typed);
    } else {
        EXPECT_TRUE(dialogs.shown().empty()) << joined(dialogs.texts());
        EXPECT_EQ(Q1(*w)->currentIndex(), 1);
    }
    const QString condition = t.stored ? QStringLiteral("天数=%1").arg(*t.stored) : QStringLiteral("天数 is null");
    EXPECT_EQ(data.stored(QStringLiteral("select * from Comment where 说明='a' and ") + condition), 1);
    // Moving on never touches the day records.
    EXPECT_EQ(data.stored(QStringLiteral("select * from Heat where 编号=%1").arg(data.first)), 30);
}

INSTANTIATE_TEST_SUITE_P(Table, TypedCycleLength, ::testing::ValuesIn(kTypedLengths),
                         [](const ::testing::TestParamInfo<TypedLength>& p) { return std::string(p.param.name); });

namespace {

// A way the cycles grid stores its current row other than "保存周期". act tries it and tells
// whether what it was for happened all the same.
struct StorePath {
    const char* name;
    std::function<bool(TFrm_Main& w, ScriptedDialogs& dialogs)> act;
};

void PrintTo(const StorePath& p, std::ostream* os)
{
    *os << p.name;
}

const StorePath kStorePaths[] = {
    {"DownKey",
     [](TFrm_Main& w, ScriptedDialogs&) {
         QTest::keyClick(DBGrid1(w), Qt::Key_Down);
         return Q1(w)->currentIndex() != 0;
     }},
    {"ClickOnTheNextCycle",
     [](TFrm_Main& w, ScriptedDialogs&) {
         clickCell(DBGrid1(w), 1, kNote);
         return Q1(w)->currentIndex() != 0;
     }},
    {"AddCycle",
     [](TFrm_Main& w, ScriptedDialogs&) {
         press(Button1(w));
         return Q1(w)->rowCount() != 2;
     }},
    {"CloseBox",
     [](TFrm_Main& w, ScriptedDialogs&) {
         w.close();
         return !w.isVisible();
     }},
    {"Quit",
     [](TFrm_Main& w, ScriptedDialogs&) {
         QTest::mouseClick(ToolButton13(w), Qt::LeftButton);
         return !w.isVisible();
     }},
    {"DemonstrationSwitch",
     [](TFrm_Main& w, ScriptedDialogs&) {
         QTest::mouseClick(CheckBox1(w), Qt::LeftButton);
         return CheckBox1(w)->isChecked() || w.connection().isReadOnly();
     }},
    {"BackupWindow",
     [](TFrm_Main& w, ScriptedDialogs&) {
         return opensAWindow([&] { QTest::mouseClick(ToolButton15(w), Qt::LeftButton); });
     }},
    {"UpdateWindow",
     [](TFrm_Main& w, ScriptedDialogs&) {
         return opensAWindow([&] { QTest::mouseClick(ToolButton8(w), Qt::LeftButton); });
     }},
    {"AnalysisWindow",
     [](TFrm_Main& w, ScriptedDialogs&) {
         return opensAWindow([&] { QTest::mouseClick(ToolButton16(w), Qt::LeftButton); });
     }},
    {"Today",
     [](TFrm_Main& w, ScriptedDialogs& dialogs) {
         // No cycle holds today: the command would offer to start one.
         QTest::mouseClick(ToolButton17(w), Qt::LeftButton);
         return !dialogs.texts(Kind::Confirm).isEmpty();
     }},
    {"NewCycle",
     [](TFrm_Main& w, ScriptedDialogs& dialogs) {
         N6(w)->trigger();
         return !dialogs.texts(Kind::Date).isEmpty();
     }},
};

class CycleLengthStore : public ::testing::TestWithParam<StorePath> { };

} // namespace

// Every way the row would be stored refuses a 天数 of 500, as "保存周期" does, and the action
// that wanted the store does not happen: the row stays as typed for the user to correct.
TEST_P(CycleLengthStore, RefusesALengthAbove100AndWhatWantedTheStoreDoesNotHappen)
{
    TwoCycles data;
    // Nothing listens there: an update command that ran would say so and open no window.
    data.folder.writeVersionIni("[Host]\nHost=127.0.0.1:1/korimo\n");
    ScriptedDialogs dialogs;
    auto w = startProgram(data.folder);
    typeDays(DBGrid1(*w), 0, QStringLiteral("500"));
    const bool happened = GetParam().act(*w, dialogs);

    EXPECT_FALSE(happened);
    EXPECT_EQ(joined(dialogs.texts()), joined({kTooManyDays}));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, Kind::Message);
    EXPECT_EQ(Q1(*w)->currentIndex(), 0);
    EXPECT_EQ(Q1(*w)->state(), Query::State::Edit);
    EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("天数")).asInteger(), 500);
    EXPECT_EQ(data.stored(QStringLiteral("select * from Comment where 天数=500")), 0);
    EXPECT_EQ(data.stored(QStringLiteral("select * from Comment where 说明='a' and 天数=30")), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryPath, CycleLengthStore, ::testing::ValuesIn(kStorePaths),
                         [](const ::testing::TestParamInfo<StorePath>& p) { return std::string(p.param.name); });

// A new cycle typed with a length no cycle can have stays a new row, as typed.
TEST(CycleLengthStore, ANewRowWithALengthBelow1StaysNew)
{
    TwoCycles data;
    ScriptedDialogs dialogs;
    auto w = startProgram(data.folder);
    press(Button1(*w));
    typeIntoCell(DBGrid1(*w), 2, kStart, QStringLiteral("2010-03-01"));
    typeDays(DBGrid1(*w), 2, QStringLiteral("-5"));
    QTest::keyClick(DBGrid1(*w), Qt::Key_Up);
    EXPECT_EQ(joined(dialogs.texts()), joined({kDaysOutOfRange}));
    EXPECT_EQ(Q1(*w)->state(), Query::State::Insert);
    EXPECT_EQ(Q1(*w)->currentIndex(), 2);
    EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("天数")).asText(), QStringLiteral("-5"));
    EXPECT_EQ(data.stored(QStringLiteral("select * from Comment")), 2);
}

// A new cycle typed with its start date alone is stored on the way out; "保存周期" then asks for
// its length, as before.
TEST(CycleLengthStore, ANewRowWithoutALengthIsStoredAndSavingItAsksForOne)
{
    TwoCycles data;
    ScriptedDialogs dialogs;
    auto w = startProgram(data.folder);
    press(Button1(*w));
    typeIntoCell(DBGrid1(*w), 2, kStart, QStringLiteral("2010-03-01"));
    QTest::keyClick(DBGrid1(*w), Qt::Key_Up);
    EXPECT_TRUE(dialogs.shown().empty()) << joined(dialogs.texts());
    EXPECT_EQ(data.stored(QStringLiteral("select * from Comment where 天数 is null and 起始日期 is not null")), 1);

    clickCell(DBGrid1(*w), 2, kNote);
    press(Button2(*w));
    EXPECT_EQ(joined(dialogs.texts()), joined({kEnterDays}));
}
