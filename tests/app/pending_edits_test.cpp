#include "app/main_window.h"
#include "data/query.h"
#include "modal_driver.h"
#include "platform/end_request.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace korimo;
using namespace korimo::testing;
using korimo::testing::clickCell;
using korimo::testing::press;
using korimo::testing::ProgramFolder;
using korimo::testing::ScriptedDialogs;
using korimo::testing::serveUntil;
using korimo::testing::startProgram;
using korimo::testing::Stored;
using korimo::testing::typeKeys;
using Kind = ScriptedDialogs::Kind;

namespace {

constexpr int kStart = 0, kDays = 1, kNote = 2;
constexpr int kTemperature = 2;

const QString kBadDate = QStringLiteral("2010-13-45");
const QString kBadDateMessage = QStringLiteral("'2010-13-45' is not a valid date and time");

// Makes the cell current and types into it as the user would; with enter, the text goes into
// the row, otherwise it stays in the open cell editor.
void typeInto(DbGrid* grid, int row, int column, const QString& text, bool enter)
{
    grid->setFocus();
    clickCell(grid, row, column);
    typeKeys(grid, text);
    if (enter)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// The ways the user ends the program.
struct Ending {
    const char* what;
    std::function<void(TFrm_Main&)> end;
};
const Ending kEndings[] = {
    {"close box", [](TFrm_Main& w) { w.close(); }},
    {"退出程序", [](TFrm_Main& w) { QTest::mouseClick(ToolButton13(w), Qt::LeftButton); }},
};

} // namespace

// The toolbar never takes the focus, so nothing leaves the grid before the window closes: the
// window itself must store what is still being typed.
TEST(PendingEdits, EndingTheProgramStoresATypedTemperature)
{
    for (const Ending& ending : kEndings) {
        for (const bool enter : {false, true}) {
            SCOPED_TRACE(std::string(ending.what) + (enter ? ", Enter pressed" : ", editor open"));
            ProgramFolder folder;
            const qint64 id = folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
            ScriptedDialogs dialogs;
            auto w = startProgram(folder);
            typeInto(DBGrid2(*w), 1, kTemperature, QStringLiteral("36.7"), enter);
            ending.end(*w);
            EXPECT_FALSE(w->isVisible());
            EXPECT_TRUE(dialogs.shown().empty());
            Stored stored(folder);
            EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 编号=%1 and 序号=2 and 体温=36.7").arg(id)),
                      1);
        }
    }
}

TEST(PendingEdits, EndingTheProgramStoresACycleNotYetStored)
{
    for (const Ending& ending : kEndings) {
        for (const bool enter : {false, true}) {
            SCOPED_TRACE(std::string(ending.what) + (enter ? ", Enter pressed" : ", editor open"));
            ProgramFolder folder;
            folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
            ScriptedDialogs dialogs;
            auto w = startProgram(folder);
            press(Button1(*w));
            typeInto(DBGrid1(*w), 1, kStart, QStringLiteral("2010-02-01"), true);
            typeInto(DBGrid1(*w), 1, kDays, QStringLiteral("28"), true);
            typeInto(DBGrid1(*w), 1, kNote, QStringLiteral("new"), enter);
            ending.end(*w);
            EXPECT_FALSE(w->isVisible());
            Stored stored(folder);
            EXPECT_EQ(stored.count(QStringLiteral("select * from Comment where 说明='new' and 天数=28")), 1);
        }
    }
}

// Shutdown, kill or Ctrl+C in the terminal that started the program close the window as the
// user would, instead of ending the process with the text still in the grid.
TEST(PendingEdits, AnEndRequestFromOutsideStoresATypedTemperature)
{
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        ProgramFolder folder;
        const qint64 id = folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
        ScriptedDialogs dialogs;
        auto w = startProgram(folder);
        platform::onEndRequest(w.get(), [&w] { w->close(); });
        typeInto(DBGrid2(*w), 1, kTemperature, QStringLiteral("36.7"), false);
        ::raise(signal);
        for (int i = 0; i < 200 && w->isVisible(); ++i)
            QTest::qWait(10);
        EXPECT_FALSE(w->isVisible());
        Stored stored(folder);
        EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 编号=%1 and 序号=2 and 体温=36.7").arg(id)), 1);
    }
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
}

// A shutdown does not wait for an answer: asked to end from outside, the program stores every
// value it can and ends, even when a text typed into the other grid is refused.
TEST(PendingEdits, AnEndRequestEndsTheProgramThoughATypedTextIsRefused)
{
    ProgramFolder folder;
    const qint64 id = folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    platform::closeOnEndRequest(*w);
    typeInto(DBGrid2(*w), 1, kTemperature, QStringLiteral("36.7"), true);
    typeInto(DBGrid1(*w), 0, kStart, kBadDate, false);
    ::raise(SIGTERM);
    EXPECT_TRUE(serveUntil([&w] { return !w->isVisible(); }));
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 编号=%1 and 序号=2 and 体温=36.7").arg(id)), 1);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment where 起始日期=%1")
                               .arg(QDate(2010, 1, 1).toJulianDay() - QDate(1899, 12, 30).toJulianDay())),
              1);
    EXPECT_TRUE(dialogs.texts(Kind::Message).contains(kBadDateMessage));
    std::signal(SIGTERM, SIG_DFL);
}

TEST(PendingEdits, ARefusedTextKeepsTheWindowOpenWithTheText)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    typeInto(DBGrid1(*w), 0, kStart, kBadDate, false);
    QTest::mouseClick(ToolButton13(*w), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.texts(Kind::Message), QStringList(kBadDateMessage));
    ASSERT_TRUE(DBGrid1(*w)->isEditing());
    EXPECT_EQ(DBGrid1(*w)->editor()->text(), kBadDate);

    // Esc gives up the text; then the window closes and the cycle is as it was.
    QTest::keyClick(DBGrid1(*w)->editor(), Qt::Key_Escape);
    w->close();
    EXPECT_FALSE(w->isVisible());
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment where 起始日期=%1")
                               .arg(QDate(2010, 1, 1).toJulianDay() - QDate(1899, 12, 30).toJulianDay())),
              1);
}

TEST(PendingEdits, AnEngineErrorKeepsTheWindowOpenAndTheRowAsTyped)
{
    ProgramFolder folder;
    const qint64 id = folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    typeInto(DBGrid2(*w), 0, kTemperature, QStringLiteral("36.4"), false);
    {
        // Another copy of the program deletes the cycle's days meanwhile.
        Stored other(folder);
        other.conn.execute(QStringLiteral("delete from Heat where 编号=%1").arg(id));
    }
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(dialogs.texts(Kind::Error),
              QStringList(QStringLiteral("Row cannot be located for updating. Some values may have "
                                         "been changed since it was last read.")));
    EXPECT_EQ(Q2(*w)->state(), Query::State::Edit);
    EXPECT_DOUBLE_EQ(Q2(*w)->fieldByName(QStringLiteral("体温")).asFloat(), 36.4);
}

TEST(PendingEdits, TheDemonstrationSwitchStoresATypedNoteFirst)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
    folder.addCycle(folder.demoFile(), QDate(2011, 1, 1), 3, QStringLiteral("demo"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    typeInto(DBGrid1(*w), 0, kNote, QStringLiteral("typed"), false);
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    EXPECT_TRUE(CheckBox1(*w)->isChecked());
    EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("demo"));
    Stored stored(folder);
    EXPECT_EQ(stored.count(QStringLiteral("select * from Comment where 说明='typed'")), 1);

    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    EXPECT_FALSE(CheckBox1(*w)->isChecked());
    EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("typed"));
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(PendingEdits, ARefusedTextKeepsTheWorkingDataOn)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    typeInto(DBGrid1(*w), 0, kStart, kBadDate, false);
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    EXPECT_FALSE(CheckBox1(*w)->isChecked());
    EXPECT_FALSE(w->connection().isReadOnly());
    EXPECT_TRUE(dialogs.texts(Kind::Message).contains(kBadDateMessage));
    ASSERT_TRUE(DBGrid1(*w)->isEditing());
    EXPECT_EQ(DBGrid1(*w)->editor()->text(), kBadDate);
    EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("a"));
}

// A backup copies what is stored; a restore and an update end the program. Both windows are
// modal, so what is typed is stored before they open.
TEST(PendingEdits, BackupAndUpdateStoreWhatIsTypedBeforeTheirWindowsOpen)
{
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "程序更新" : "数据备份恢复");
        ProgramFolder folder;
        // Nothing listens there: the update command says so and opens no window.
        folder.writeVersionIni("[Host]\nHost=127.0.0.1:1/korimo\n");
        const qint64 id = folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
        ScriptedDialogs dialogs;
        auto w = startProgram(folder);
        typeInto(DBGrid2(*w), 2, kTemperature, QStringLiteral("36.9"), false);
        QToolButton* button = update ? ToolButton8(*w) : ToolButton15(*w);
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* window = QApplication::activeModalWidget())
                window->close();
        });
        if (!update)
            closer.start(0);
        QTest::mouseClick(button, Qt::LeftButton);
        Stored stored(folder);
        EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 编号=%1 and 序号=3 and 体温=36.9").arg(id)), 1);
    }
}

TEST(PendingEdits, ARefusedTextOpensNeitherTheBackupNorTheUpdateWindow)
{
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update ? "程序更新" : "数据备份恢复");
        ProgramFolder folder;
        folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
        ScriptedDialogs dialogs;
        auto w = startProgram(folder);
        typeInto(DBGrid1(*w), 0, kStart, kBadDate, false);
        // Neither window may open; one that did is closed from inside its modal loop. The timer
        // belongs to this turn: when no loop ran, it must not fire into the next test.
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
        QTest::mouseClick(update ? ToolButton8(*w) : ToolButton15(*w), Qt::LeftButton);
        EXPECT_FALSE(opened);
        EXPECT_EQ(dialogs.texts(), QStringList(kBadDateMessage));
        ASSERT_TRUE(DBGrid1(*w)->isEditing());
        EXPECT_EQ(DBGrid1(*w)->editor()->text(), kBadDate);
    }
}
