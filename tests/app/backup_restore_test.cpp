/*
 * Drives the main window's backup and restore commands end to end. The toolbar button opens the
 * modal backup window, and the helpers fill its path fields and press its buttons while that
 * window is showing. The tests then read the resulting files directly or through a second process.
 * Backups must hold unsaved edits and keep the program's hold on its file. A restore must end the
 * program when it succeeds, and change nothing when the file is not a database or another copy has
 * it open.
 */
#include "app/main_window.h"
#include "backup/sys_data_bak.h"
#include "chart/chart.h"
#include "controls.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "peer_process.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "temp_database.h"
#include "window_driver.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace korimo;
using namespace korimo::testing;
using korimo::testing::clickCell;
using korimo::testing::PeerProcess;
using korimo::testing::ProgramFolder;
using korimo::testing::rowsIn;
using korimo::testing::ScriptedDialogs;
using korimo::testing::startProgram;
using korimo::testing::TestDay;

namespace {

// Clicks the toolbar button and acts on the backup window while its modal display runs.
void withBackupWindow(TFrm_Main& w, const std::function<void(backup::TFrmSysDataBak&)>& act)
{
    // The click below returns only after the modal window closes. The zero-delay timer is queued
    // first so that its lambda runs inside the window's own event loop, while the window is up.
    bool acted = false;
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<backup::TFrmSysDataBak*>(QApplication::activeModalWidget());
        // ASSERT_NE inside a lambda leaves only the lambda. `acted` then stays false, and the
        // EXPECT after the click reports the missing window.
        ASSERT_NE(window, nullptr);
        act(*window);
        acted = true;
        // Closing the window ends its modal display so the click can return. The close is skipped
        // when the action has already closed it.
        if (window->isVisible())
            window->close();
    });
    QTest::mouseClick(ToolButton15(w), Qt::LeftButton);
    EXPECT_TRUE(acted);
}

// Restores the file through the backup window, answering Yes to the warning question.
void restoreFrom(TFrm_Main& w, ScriptedDialogs& dialogs, const QString& file)
{
    // The Yes is set up before the window opens, because the warning question is raised from
    // inside the modal run when Button5 is pressed.
    dialogs.answer(true);
    withBackupWindow(w, [&](backup::TFrmSysDataBak& window) {
        control<QLineEdit>(window, "Edit2")->setText(file);
        QTest::mouseClick(control<QPushButton>(window, "Button5"), Qt::LeftButton);
    });
}

} // namespace

TEST(BackupFromTheMainWindow, StoresTheRecordBeingEditedAndCopiesEveryRow)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("a"), {TestDay(36.5)});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    // Days stored through the window, one more change still pending in the records grid.
    Q2(*w)->first();
    Q2(*w)->fieldByName(QStringLiteral("备注")).setAsText(QStringLiteral("stored"));
    Q2(*w)->next();
    Q2(*w)->fieldByName(QStringLiteral("备注")).setAsText(QStringLiteral("pending"));
    ASSERT_EQ(Q2(*w)->state(), Query::State::Edit);

    QTemporaryDir target;
    withBackupWindow(*w, [&](backup::TFrmSysDataBak& window) {
        // The copy lands in this folder as Data.mdb, which is the file the checks below read.
        control<QLineEdit>(window, "Edit1")->setText(target.path() + QLatin1Char('/'));
        QTest::mouseClick(control<QPushButton>(window, "Button2"), Qt::LeftButton);
    });
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message), QStringList{QStringLiteral("数据备份成功！")});
    const QString copy = target.filePath(QStringLiteral("Data.mdb"));
    // 28 rows match the 28-day cycle added above, and the one Comment row is that cycle.
    EXPECT_EQ(rowsIn(copy, QStringLiteral("select * from Heat")), 28);
    EXPECT_EQ(rowsIn(copy, QStringLiteral("select * from Heat where 备注='stored'")), 1);
    EXPECT_EQ(rowsIn(copy, QStringLiteral("select * from Heat where 备注='pending'")), 1);
    EXPECT_EQ(rowsIn(copy, QStringLiteral("select * from Comment")), 1);
}

// Closing a descriptor of a file drops every lock the process holds on it: the backup must leave
// the program's hold on its working file intact, or the next program to open and close the
// file deletes the log under it.
TEST(BackupFromTheMainWindow, AnotherProgramOpeningAndClosingTheFileAfterwardsTakesNothing)
{
    ProgramFolder folder;
    const qint64 id = folder.addCycle(QDate(2010, 1, 1), 3, QStringLiteral("a"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    QTemporaryDir target;
    withBackupWindow(*w, [&](backup::TFrmSysDataBak& window) {
        control<QLineEdit>(window, "Edit1")->setText(target.path() + QLatin1Char('/'));
        QTest::mouseClick(control<QPushButton>(window, "Button2"), Qt::LeftButton);
    });
    // The peer opens and closes the working file after the backup, which is the step that would
    // drop the program's locks.
    PeerProcess other;
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    ASSERT_EQ(other.exec(QStringLiteral("insert into Comment (说明) values ('theirs')")), QStringLiteral("ok"));
    ASSERT_EQ(other.close(), QStringLiteral("ok"));

    // The program's edit must land in the same file the peer reopens, so the count that follows is
    // 1.
    Q2(*w)->first();
    Q2(*w)->fieldByName(QStringLiteral("体温")).setAsText(QStringLiteral("36.8"));
    Q2(*w)->post();
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    EXPECT_EQ(other.count(QStringLiteral("select * from Heat where 编号=%1 and 体温=36.8").arg(id)), 1);
    other.finish();
    // Destroying the window ends the program. Both the peer's row and the program's edit must
    // still be in the file afterwards.
    w.reset(); // the program ends
    EXPECT_EQ(rowsIn(folder.dataFile(), QStringLiteral("select * from Comment where 说明='theirs'")), 1);
    EXPECT_EQ(rowsIn(folder.dataFile(), QStringLiteral("select * from Heat where 体温=36.8")), 1);
}

TEST(RestoreFromTheMainWindow, EndsTheProgramAndTheNextStartOpensTheRestoredData)
{
    ProgramFolder backupSource;
    backupSource.addCycle(QDate(2009, 5, 1), 30, QStringLiteral("from the backup"));
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("current"));
    ScriptedDialogs dialogs;
    int ended = 0;
    {
        auto w = startProgram(folder);
        // The counter replaces EndProgram, so the test can see that a successful restore asks to
        // end exactly once.
        w->EndProgram = [&] { ++ended; };
        restoreFrom(*w, dialogs, backupSource.dataFile());
        EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message),
                  QStringList{QStringLiteral("数据恢复成功！请重新运行本系统！")});
        EXPECT_EQ(ended, 1);
    }
    // A fresh start on the same folder must read the restored file: the backup's note and its 30
    // days.
    auto next = startProgram(folder);
    EXPECT_EQ(Q1(*next)->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("from the backup"));
    EXPECT_EQ(Q2(*next)->recordCount(), 30);
    // The data file that was replaced is kept beside the new one with a .bak suffix.
    EXPECT_TRUE(QFile::exists(folder.dataFile() + QStringLiteral(".bak")));
}

TEST(RestoreFromTheMainWindow, AFailedRestoreKeepsTheProgramRunningOnItsData)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("current"));
    QTemporaryDir other;
    const QString notADatabase = other.filePath(QStringLiteral("x.mdb"));
    {
        // Plain text written under an .mdb name, so the restore has to look at the contents to
        // reject the file.
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database at all");
    }
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    int ended = 0;
    w->EndProgram = [&] { ++ended; };
    restoreFrom(*w, dialogs, notADatabase);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(
        dialogs.texts(ScriptedDialogs::Kind::Message).constLast(),
        QStringLiteral("数据恢复失败，请检查备份的数据路径是否正确以及是否其它电脑的本系统程序都已停止运行！\n"
                       "原因：所选文件不是本系统的数据文件，或已损坏（file is encrypted or is not a database）。"));
    // After the refusal the connection is still open, and the grids still show the current cycle's
    // 28 days.
    EXPECT_TRUE(w->connection().isConnected());
    EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("current"));
    EXPECT_EQ(Q2(*w)->recordCount(), 28);
}

// Two copies of the program on one file: the copy that restores must not replace the file under
// the other one, whose next edit would land in the replaced file or damage the restored one.
TEST(RestoreFromTheMainWindow, IsRefusedWhileAnotherCopyOfTheProgramRuns)
{
    ProgramFolder backupSource;
    backupSource.addCycle(QDate(2009, 5, 1), 30, QStringLiteral("from the backup"));
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("current"));
    PeerProcess other;
    // The peer keeps the data file open from before the program starts until after the restore
    // attempt.
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    int ended = 0;
    w->EndProgram = [&] { ++ended; };
    restoreFrom(*w, dialogs, backupSource.dataFile());
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Message).constLast(),
              QStringLiteral("数据恢复失败，请检查备份的数据路径是否正确以及是否其它电脑的本系统程序都已停止运行！\n"
                             "原因：另一个正在运行的本系统程序打开着数据文件，请先关闭它。"));
    // The peer's write still succeeds, so its file was not taken from under it.
    EXPECT_EQ(other.exec(QStringLiteral("update Comment set 说明='edited by the other copy'")), QStringLiteral("ok"));
    other.finish();
    w.reset();
    // The missing .bak shows the data file was never replaced.
    EXPECT_FALSE(QFile::exists(folder.dataFile() + QStringLiteral(".bak")));
    auto next = startProgram(folder);
    // The next start shows no error and reads the peer's edit together with the original 28 days.
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
    EXPECT_EQ(Q1(*next)->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("edited by the other copy"));
    EXPECT_EQ(Q2(*next)->recordCount(), 28);
}
