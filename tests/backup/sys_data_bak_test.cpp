/*
 * Tests the backup and restore window through the WindowTest fixture: its layout, captions, fonts,
 * colours and accessibility, its two file choosers, backups into a folder and the outcomes of a
 * restore. Each test drives the window by clicking its buttons: Button2 backs up, Button5
 * restores, and Button1 and Button4 browse. The scripted dialogs answer questions and file
 * choosers in advance and record every box shown, in order. Results are read back from dialog
 * texts, from the files themselves, and from the fixture's closes and ends counters. The last test
 * reaches the window only through ToolButton15Command, which runs it modally.
 */
#include "backup/backup_restore.h"
#include "backup/sys_data_bak.h"
#include "backup_fixture.h"
#include "backup_window_fixture.h"
#include "controls.h"
#include "data/connection_string.h"
#include "data/query.h"
#include "data/schema.h"
#include "peer_process.h"
#include "platform/fonts.h"
#include "scripted_dialogs.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

using namespace korimo;
using namespace korimo::backup;
using namespace korimo::testing;
using Kind = ScriptedDialogs::Kind;

namespace {

// Pins the window's fixed size and font, then checks every listed control's object name, parent,
// geometry and caption against the table below.
TEST_F(WindowTest, LayoutCaptionsAndTexts)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("数据备份/恢复"));
    EXPECT_EQ(window->size(), QSize(460, 393));
    // Equal minimum and maximum sizes mean the window cannot be resized away from 460 by 393.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->font().families(), platform::lookFaces(QStringLiteral("宋体")));
    EXPECT_EQ(window->font().pixelSize(), 12);

    // Each row gives the expected widget, object name, parent, geometry and caption. The caption
    // is empty for frames, edits and notes, and the two notes take their own current height, so
    // only their position and width are pinned here.
    const struct {
        QWidget* widget;
        const char* name;
        QWidget* parent;
        QRect geometry;
        QString text;
    } controls[] = {
        {control<QGroupBox>(*window, "GroupBox1"),
         "GroupBox1",
         window.get(),
         {10, 8, 441, 185},
         QStringLiteral("数据备份")},
        {control<QFrame>(*window, "Panel1"), "Panel1", control<QGroupBox>(*window, "GroupBox1"), {5, 17, 426, 161}, {}},
        {control<QLineEdit>(*window, "Edit1"), "Edit1", control<QFrame>(*window, "Panel1"), {16, 40, 375, 18}, {}},
        {control<QPushButton>(*window, "Button1"),
         "Button1",
         control<QFrame>(*window, "Panel1"),
         {391, 39, 27, 21},
         QStringLiteral("浏览")},
        {control<QLabel>(*window, "Label2"),
         "Label2",
         control<QFrame>(*window, "Panel1"),
         {16, 71, 396, control<QLabel>(*window, "Label2")->height()},
         {}},
        {control<QPushButton>(*window, "Button2"),
         "Button2",
         control<QFrame>(*window, "Panel1"),
         {56, 120, 75, 25},
         QStringLiteral("确定")},
        {control<QPushButton>(*window, "Button3"),
         "Button3",
         control<QFrame>(*window, "Panel1"),
         {304, 120, 75, 25},
         QStringLiteral("退出")},
        {control<QGroupBox>(*window, "GroupBox2"),
         "GroupBox2",
         window.get(),
         {10, 200, 441, 185},
         QStringLiteral("数据恢复")},
        {control<QFrame>(*window, "Panel2"),
         "Panel2",
         control<QGroupBox>(*window, "GroupBox2"),
         {11, 18, 420, 159},
         {}},
        {control<QLineEdit>(*window, "Edit2"), "Edit2", control<QFrame>(*window, "Panel2"), {16, 40, 370, 18}, {}},
        {control<QPushButton>(*window, "Button4"),
         "Button4",
         control<QFrame>(*window, "Panel2"),
         {386, 38, 27, 21},
         QStringLiteral("浏览")},
        {control<QLabel>(*window, "Label4"),
         "Label4",
         control<QFrame>(*window, "Panel2"),
         {16, 69, 396, control<QLabel>(*window, "Label4")->height()},
         {}},
        {control<QPushButton>(*window, "Button5"),
         "Button5",
         control<QFrame>(*window, "Panel2"),
         {48, 120, 75, 25},
         QStringLiteral("确定")},
        {control<QPushButton>(*window, "Button6"),
         "Button6",
         control<QFrame>(*window, "Panel2"),
         {296, 120, 75, 25},
         QStringLiteral("退出")},
    };
    // The two notes show all of their text and stay clear of the buttons below them.
    for (auto [note, button] :
         {std::pair{control<QLabel>(*window, "Label2"), control<QPushButton>(*window, "Button2")},
          std::pair{control<QLabel>(*window, "Label4"), control<QPushButton>(*window, "Button5")}}) {
        // A note is at least 39 pixels tall and no shorter than its word-wrapped text needs at 396
        // pixels, the width fixed in the table, so no line of it is cut off.
        EXPECT_GE(note->height(), 39);
        EXPECT_GE(note->height(), note->heightForWidth(396)) << note->objectName().toStdString();
        // The note's bottom edge may not pass the top of the button below it in the same panel.
        EXPECT_LE(note->geometry().bottom(), button->geometry().top()) << note->objectName().toStdString();
    }
    for (const auto& c : controls) {
        EXPECT_EQ(c.widget->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.widget->parentWidget(), c.parent) << c.name;
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;
        // Only buttons and group boxes have their text compared; for the other rows the table's
        // text is never read.
        if (auto* button = qobject_cast<QPushButton*>(c.widget)) {
            EXPECT_EQ(button->text(), c.text) << c.name;
        }
        if (auto* box = qobject_cast<QGroupBox*>(c.widget)) {
            EXPECT_EQ(box->title(), c.text) << c.name;
        }
    }
    // Label1 and Label3 each sit at 16,16 in their own panel, so they share a position.
    EXPECT_EQ(control<QLabel>(*window, "Label1")->pos(), QPoint(16, 16));
    EXPECT_EQ(control<QLabel>(*window, "Label1")->text(), QStringLiteral("选择数据备份路径"));
    EXPECT_EQ(control<QLabel>(*window, "Label3")->pos(), QPoint(16, 16));
    EXPECT_EQ(control<QLabel>(*window, "Label3")->text(), QStringLiteral("选择备份的数据"));
    EXPECT_TRUE(
        control<QLabel>(*window, "Label2")->text().startsWith(QStringLiteral("数据备份是指为保护本系统数据的安全性")));
    EXPECT_TRUE(
        control<QLabel>(*window, "Label2")->text().endsWith(QStringLiteral("数据备份应由系统管理员定期进行。")));
    EXPECT_TRUE(
        control<QLabel>(*window, "Label4")->text().startsWith(QStringLiteral("数据恢复是指本系统的数据在遭到破坏时")));
    EXPECT_TRUE(
        control<QLabel>(*window, "Label4")->text().endsWith(QStringLiteral("所以一定在不得已时才执行本操作。")));
    EXPECT_TRUE(control<QLabel>(*window, "Label2")->wordWrap());
    EXPECT_TRUE(control<QLabel>(*window, "Label4")->wordWrap());

    // A sample of controls is checked for the Roman face at 11 pixels, which differs from the
    // window's own 宋体 at 12 pixels.
    for (QWidget* w : {static_cast<QWidget*>(control<QLabel>(*window, "Label1")),
                       static_cast<QWidget*>(control<QLabel>(*window, "Label4")),
                       static_cast<QWidget*>(control<QPushButton>(*window, "Button2")),
                       static_cast<QWidget*>(control<QPushButton>(*window, "Button6"))}) {
        EXPECT_EQ(w->font().families(), platform::lookFaces(QStringLiteral("Roman")));
        EXPECT_EQ(w->font().pixelSize(), 11);
    }
    // Both path fields have no frame, can be typed into and start empty.
    for (QLineEdit* edit : {control<QLineEdit>(*window, "Edit1"), control<QLineEdit>(*window, "Edit2")}) {
        EXPECT_FALSE(edit->hasFrame());
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_TRUE(edit->text().isEmpty());
    }
}

// A screen reader reads each path field by the label above it, and tells that the label is its.
TEST_F(WindowTest, EachPathFieldIsNamedByItsLabel)
{
    // For each field, its accessible name must equal the text of its label. Its Label relations
    // must also include the label's own accessible interface.
    for (const auto& [edit, label] : {std::pair{"Edit1", "Label1"}, std::pair{"Edit2", "Label3"}}) {
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(control<QLineEdit>(*window, edit));
        QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(control<QLabel>(*window, label));
        EXPECT_EQ(field->text(QAccessible::Name), control<QLabel>(*window, label)->text()) << edit;
        const auto labelledBy = field->relations(QAccessible::Label);
        // relations() returns pairs of interface and relation kind, so the label is matched on the
        // first member.
        EXPECT_TRUE(std::any_of(labelledBy.begin(), labelledBy.end(), [caption](const auto& relation) {
            return relation.first == caption;
        })) << edit;
    }
}

// The panels must be light blue and the restore note red, read from rendered pixels rather than
// from the style sheet.
TEST_F(WindowTest, PanelsAreLightBlueAndTheRestoreNoteIsRed)
{
    // Colours the window sets itself, in its own sheet.
    const QColor blue(185, 209, 234);
    for (QWidget* panel : {static_cast<QWidget*>(control<QFrame>(*window, "Panel1")),
                           static_cast<QWidget*>(control<QFrame>(*window, "Panel2"))}) {
        // Pixel 200,152 lies below the buttons, which end at y 145 (120 plus 25), and inside both
        // panels, which are 161 and 159 pixels tall. Only the panel's background can show there.
        const QImage image = panel->grab().toImage();
        // Below the buttons: nothing but the panel's own background.
        EXPECT_EQ(QColor(image.pixel(200, 152)), blue) << panel->objectName().toStdString();
    }
    const QImage note = control<QLabel>(*window, "Label4")->grab().toImage();
    bool red = false;
    // The scan stops at the first pixel that is strongly red with little green and blue; any such
    // pixel in the note passes.
    for (int y = 0; y < note.height() && !red; ++y)
        for (int x = 0; x < note.width() && !red; ++x) {
            const QColor c(note.pixel(x, y));
            red = c.red() >= 150 && c.green() < 40 && c.blue() < 40; // a dark red, to be read on the panel
        }
    EXPECT_TRUE(red);
}

// A chosen name that ends in 当前路径 leaves its folder in Edit1 with the final separator, for example
// /home/u/bak/. Any other name empties Edit1, while a cancel or an empty choice keeps what was
// there. Each case resets Edit1 to "unchanged" and clears the recorded dialogs first.
TEST_F(WindowTest, FolderChooserTakesTheNameUpToTheMarker)
{
    const struct {
        std::optional<QString> chosen;
        QString edit1;
    } cases[] = {
        {QStringLiteral("/home/u/bak/当前路径"), QStringLiteral("/home/u/bak/")},
        {QStringLiteral("/home/u/bak/备份"), QString()},
        {std::nullopt, QStringLiteral("unchanged")},
        {QString(), QStringLiteral("unchanged")},
    };
    for (const auto& c : cases) {
        control<QLineEdit>(*window, "Edit1")->setText(QStringLiteral("unchanged"));
        dialogs.clear();
        dialogs.choose(c.chosen);
        click(control<QPushButton>(*window, "Button1"));
        EXPECT_EQ(control<QLineEdit>(*window, "Edit1")->text(), c.edit1)
            << c.chosen.value_or(QStringLiteral("<cancel>")).toStdString();
        // Exactly one Open dialog is shown per click, even when cancelled, offering the 路径 filter
        // and 当前路径 as the default name.
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].kind, Kind::Open);
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("路径|ljf.ljf"));
        EXPECT_EQ(dialogs.shown()[0].fileName, QStringLiteral("当前路径"));
    }
}

// An error that escapes a handler reaches the error box as in every window of the program (a
// full stop after a message that ends in a letter) and the window stays open.
TEST_F(WindowTest, AnEscapingErrorIsShownInTheErrorBox)
{
    // Both browse buttons are made to fail. The message given has no final full stop, so the box
    // must show it with one added, under the title Korimo, while the window stays visible.
    for (QPushButton* browse : {control<QPushButton>(*window, "Button1"), control<QPushButton>(*window, "Button4")}) {
        dialogs.clear();
        dialogs.failNextFileDialog(QStringLiteral("The file dialog could not be shown"));
        click(browse);
        EXPECT_EQ(dialogs.texts(Kind::Error), QStringList(QStringLiteral("The file dialog could not be shown.")))
            << browse->objectName().toStdString();
        EXPECT_EQ(dialogs.shown().back().title, QStringLiteral("Korimo"));
        EXPECT_TRUE(window->isVisible());
    }
}

// As in the second chooser case, a name other than the marker empties Edit1. The backup then asks
// for a folder, and the test folder still holds nothing but Data.
TEST_F(WindowTest, AnotherNameInTheFolderChooserLeadsToTheFolderQuestion)
{
    dialogs.choose(folder.path(QStringLiteral("elsewhere.txt")));
    click(control<QPushButton>(*window, "Button1"));
    click(control<QPushButton>(*window, "Button2"));
    EXPECT_EQ(messages(), QStringList(kNoBackupFolder));
    EXPECT_EQ(namesIn(folder.path(QString())), QStringList({QStringLiteral("Data")}));
}

TEST_F(WindowTest, BackupFileChooser)
{
    dialogs.choose(QStringLiteral("/mnt/usb/Data.mdb"));
    click(control<QPushButton>(*window, "Button4"));
    EXPECT_EQ(control<QLineEdit>(*window, "Edit2")->text(), QStringLiteral("/mnt/usb/Data.mdb"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, Kind::Open);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("数据库文件|*.mdb"));

    // A cancelled choice and an empty one both leave the path chosen before in Edit2.
    dialogs.choose(std::nullopt);
    click(control<QPushButton>(*window, "Button4"));
    dialogs.choose(QString());
    click(control<QPushButton>(*window, "Button4"));
    EXPECT_EQ(control<QLineEdit>(*window, "Edit2")->text(), QStringLiteral("/mnt/usb/Data.mdb"));
}

TEST_F(WindowTest, BackupWithoutFolderAsksForOne)
{
    click(control<QPushButton>(*window, "Button2"));
    EXPECT_EQ(dialogs.texts(), QStringList(kNoBackupFolder));
    EXPECT_TRUE(window->isVisible());
}

// The working connection is closed and the file deleted before the click. The backup then shows no
// dialog and writes no copy.
TEST_F(WindowTest, BackupWithoutWorkingFileDoesNothing)
{
    const QString folderText = bakFolder();
    control<QLineEdit>(*window, "Edit1")->setText(folderText);
    folder.close();
    QFile::remove(folder.dataFile());
    click(control<QPushButton>(*window, "Button2"));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(QFile::exists(folderText + QStringLiteral("Data.mdb")));
}

TEST_F(WindowTest, BackupCopiesTheWorkingDatabase)
{
    const QString folderText = bakFolder();
    // The folder is typed into the field rather than set, and the copy must still hold the working
    // file's notes and be the only file in the folder.
    typeInto(control<QLineEdit>(*window, "Edit1"), folderText);
    click(control<QPushButton>(*window, "Button2"));
    EXPECT_EQ(dialogs.texts(), QStringList(kBackupDone));
    EXPECT_EQ(notesIn(folderText + QStringLiteral("Data.mdb")), kOldNotes);
    EXPECT_EQ(namesIn(folderText), QStringList(QStringLiteral("Data.mdb")));
    EXPECT_TRUE(window->isVisible());
}

// A second backup into a folder that already holds Data.mdb reports failure after the first
// success. It leaves the first copy byte for byte, so the row added since never reaches it.
TEST_F(WindowTest, SecondBackupIntoTheSameFolderFailsAndKeepsTheFirst)
{
    const QString folderText = bakFolder();
    control<QLineEdit>(*window, "Edit1")->setText(folderText);
    click(control<QPushButton>(*window, "Button2"));
    const QByteArray first = readAll(folderText + QStringLiteral("Data.mdb"));
    folder.conn.execute(QStringLiteral("insert into Comment (说明) values ('later')"));

    click(control<QPushButton>(*window, "Button2"));
    EXPECT_EQ(dialogs.texts(), QStringList({kBackupDone, kBackupFailed}));
    EXPECT_EQ(readAll(folderText + QStringLiteral("Data.mdb")), first);
    EXPECT_EQ(namesIn(folderText), QStringList(QStringLiteral("Data.mdb")));
}

// Without a final separator the file name is joined straight on, so the copy lands beside the
// folder as bakData.mdb.
TEST_F(WindowTest, FolderWithoutFinalSeparatorGetsTheNameAppended)
{
    const QString folderText = folder.path(QStringLiteral("bak"));
    typeInto(control<QLineEdit>(*window, "Edit1"), folderText);
    click(control<QPushButton>(*window, "Button2"));
    EXPECT_EQ(dialogs.texts(), QStringList(kBackupDone));
    EXPECT_EQ(notesIn(folder.path(QStringLiteral("bakData.mdb"))), kOldNotes);
}

TEST_F(WindowTest, BackupIntoAMissingFolderFails)
{
    control<QLineEdit>(*window, "Edit1")->setText(folder.path(QStringLiteral("no/such/")));
    click(control<QPushButton>(*window, "Button2"));
    EXPECT_EQ(dialogs.texts(), QStringList(kBackupFailed));
}

// Five rows are posted, then the first record is left in edit with unposted text. The backup must
// hold the five posted rows and not the text being typed, and must leave the query in Edit.
TEST_F(WindowTest, BackupWhileARecordIsBeingEditedHoldsEveryStoredRow)
{
    // Rows posted through the main window's kind of query stay in the write-ahead log until
    // something checkpoints them; the copy must hold them all the same.
    Query q(folder.conn);
    q.setSql(QStringLiteral("select * from Comment"));
    q.open();
    for (int i = 1; i <= 5; ++i) {
        q.append();
        q.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("posted %1").arg(i));
        q.fieldByName(QStringLiteral("天数")).setAsInteger(20 + i);
        q.post();
    }
    q.first();
    q.edit();
    q.fieldByName(QStringLiteral("说明")).setAsText(QStringLiteral("being typed"));
    ASSERT_EQ(q.state(), Query::State::Edit);

    const QString folderText = bakFolder();
    control<QLineEdit>(*window, "Edit1")->setText(folderText);
    click(control<QPushButton>(*window, "Button2"));
    EXPECT_EQ(dialogs.texts(), QStringList(kBackupDone));
    EXPECT_EQ(q.state(), Query::State::Edit);
    EXPECT_EQ(notesIn(folderText + QStringLiteral("Data.mdb")),
              kOldNotes
                  + QStringList({QStringLiteral("posted 1"), QStringLiteral("posted 2"), QStringLiteral("posted 3"),
                                 QStringLiteral("posted 4"), QStringLiteral("posted 5")}));
    // Cancelling drops the unposted edit, so nothing of it reaches the working file after the
    // test.
    q.cancel();
}

// With no file named, the restore asks for one and never closes the working file.
TEST_F(WindowTest, RestoreWithoutFileAsksForOne)
{
    click(control<QPushButton>(*window, "Button5"));
    EXPECT_EQ(dialogs.texts(), QStringList(kNoRestoreFile));
    EXPECT_EQ(folder.closes, 0);
}

// With the working file deleted, the restore shows nothing and does not bring the file back.
TEST_F(WindowTest, RestoreWithoutWorkingFileDoesNothing)
{
    control<QLineEdit>(*window, "Edit2")->setText(restoreSource({QStringLiteral("x")}));
    folder.close();
    QFile::remove(folder.dataFile());
    click(control<QPushButton>(*window, "Button5"));
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_FALSE(QFile::exists(folder.dataFile()));
}

// A typed path to a file that does not exist is met with a request for another, again without
// closing the working file.
TEST_F(WindowTest, RestoreOfAMissingFileAsksAgain)
{
    typeInto(control<QLineEdit>(*window, "Edit2"), folder.path(QStringLiteral("gone.mdb")));
    click(control<QPushButton>(*window, "Button5"));
    EXPECT_EQ(dialogs.texts(), QStringList(kRestoreFileMissing));
    EXPECT_EQ(folder.closes, 0);
}

// Answering no to the warning leaves everything as it was: one Warning box, no close, the
// connection still open, identical bytes and the program not ended.
TEST_F(WindowTest, RestoreAnsweredNoChangesNothing)
{
    const QByteArray before = readAll(folder.dataFile());
    control<QLineEdit>(*window, "Edit2")->setText(restoreSource({QStringLiteral("x")}));
    dialogs.answer(false);
    click(control<QPushButton>(*window, "Button5"));
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].kind, Kind::Warning);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(dialogs.shown()[0].text, kRestoreQuestion);
    EXPECT_EQ(folder.closes, 0);
    EXPECT_TRUE(folder.conn.isConnected());
    EXPECT_EQ(readAll(folder.dataFile()), before);
    EXPECT_EQ(ends, 0);
}

// Each case rebuilds case.mdb at the same path before the restore. One case is plain text, whose
// reason carries the database library's own error, and one is a database lacking Heat. Each must
// fail with its reason and keep the working file.
TEST_F(WindowTest, RestoreOfSomethingElseFailsAndKeepsTheWorkingFile)
{
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"text file", [](const QString& p) { writeAll(p, "Comment Heat\n"); },
         "所选文件不是本系统的数据文件，或已损坏（file is encrypted or is not a database）。"},
        {"database without the tables",
         [](const QString& p) {
             Connection c;
             // The file is made as a program database and then loses Heat, so it opens but fails
             // the table check.
             createDatabaseFile(p, QStringLiteral("tundrave"));
             c.setConnectionString(BuildConnectionString(p));
             c.execute(QStringLiteral("drop table Heat"));
             c.disconnect();
         },
         "文件不是本系统的数据文件。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString source = folder.path(QStringLiteral("case.mdb"));
        QFile::remove(source);
        c.make(source);
        dialogs.clear();
        control<QLineEdit>(*window, "Edit2")->setText(source);
        dialogs.answer(true);
        click(control<QPushButton>(*window, "Button5"));
        EXPECT_EQ(dialogs.texts(), QStringList({kRestoreQuestion, failedBecause(c.reason)}));
        expectWorkingFileKept();
    }
}

// The writer makes the copy fail after part of it is written. The failure line must carry the
// system's out-of-space text inside the parentheses, and the working file must be kept.
TEST_F(WindowTest, RestoreWhoseCopyFailsPartWayKeepsTheWorkingFile)
{
    control<QLineEdit>(*window, "Edit2")->setText(restoreSource({QStringLiteral("x")}));
    FailingWriter writer(2048);
    dialogs.answer(true);
    click(control<QPushButton>(*window, "Button5"));
    EXPECT_TRUE(writer.failed);
    ASSERT_EQ(dialogs.texts().size(), 2);
    EXPECT_TRUE(dialogs.texts()[1].startsWith(failedBecause("无法复制所选文件（"))) << dialogs.texts()[1].toStdString();
    EXPECT_TRUE(dialogs.texts()[1].endsWith(QStringLiteral("No space left on device）。")))
        << dialogs.texts()[1].toStdString();
    expectWorkingFileKept();
}

// A second process holds the working file open. The restore is refused with that reason, and the
// other process still reads the original two Comment rows.
TEST_F(WindowTest, RestoreWhileAnotherCopyOfTheProgramRunsIsRefused)
{
    PeerProcess other;
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    control<QLineEdit>(*window, "Edit2")->setText(restoreSource({QStringLiteral("x")}));
    dialogs.answer(true);
    click(control<QPushButton>(*window, "Button5"));
    EXPECT_EQ(dialogs.texts(),
              QStringList({kRestoreQuestion, failedBecause("另一个正在运行的本系统程序打开着数据文件，请先关闭它。")}));
    expectWorkingFileKept();
    EXPECT_EQ(other.count(QStringLiteral("select * from Comment")), 2);
}

// A restore that succeeds ends the program once, hides the window and closes the working
// connection.
TEST_F(WindowTest, SuccessfulRestoreEndsTheProgram)
{
    control<QLineEdit>(*window, "Edit2")
        ->setText(
            restoreSource({QStringLiteral("restored 1"), QStringLiteral("restored 2"), QStringLiteral("restored 3")}));
    dialogs.answer(true);
    click(control<QPushButton>(*window, "Button5"));
    EXPECT_EQ(dialogs.texts(), QStringList({kRestoreQuestion, kRestoreDone}));
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(folder.conn.isConnected());
    // The replaced file is kept beside it, with every row it held.
    EXPECT_EQ(notesIn(keptCopyFor(folder.dataFile())), kOldNotes);
    // The next start opens the restored data.
    Connection next;
    next.setConnectionString(BuildConnectionString(folder.dataFile()));
    next.connect();
    Query q(next);
    q.setSql(QStringLiteral("select * from Comment order by 编号"));
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("restored 1"));
    q.close();
    next.disconnect();
    // Only the restored file and the kept copy remain in the data folder.
    EXPECT_EQ(namesIn(folder.dataFolder()), QStringList({QStringLiteral("Data.mdb"), QStringLiteral("Data.mdb.bak")}));
}

// Each exit button hides the window, which is shown again before the next one is tried, and
// neither shows any dialog.
TEST_F(WindowTest, BothExitButtonsCloseTheWindow)
{
    for (QPushButton* exit : {control<QPushButton>(*window, "Button3"), control<QPushButton>(*window, "Button6")}) {
        window->show();
        ASSERT_TRUE(window->isVisible());
        click(exit);
        EXPECT_FALSE(window->isVisible()) << exit->objectName().toStdString();
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

// ToolButton15Command does not return until its modal window closes, so each check is queued on a
// zero-delay timer that fires inside the modal loop. Both uses must see empty fields even though
// the first left text behind, which shows each use builds a fresh window.
TEST(ToolButton15Command, ShowsAFreshModalWindowEachTime)
{
    ScriptedDialogs dialogs;
    ProgramFolder folder;
    QStringList seen;
    for (int use = 0; use < 2; ++use) {
        // Drives the modal loop from inside: looks at the window, leaves text behind, closes it.
        QTimer::singleShot(0, [&] {
            auto* window = qobject_cast<TFrmSysDataBak*>(QApplication::activeModalWidget());
            ASSERT_NE(window, nullptr);
            seen << control<QLineEdit>(*window, "Edit1")->text() + QLatin1Char('|')
                    + control<QLineEdit>(*window, "Edit2")->text();
            control<QLineEdit>(*window, "Edit1")->setText(QStringLiteral("left behind"));
            control<QLineEdit>(*window, "Edit2")->setText(QStringLiteral("left behind"));
            QTest::mouseClick(control<QPushButton>(*window, "Button3"), Qt::LeftButton);
        });
        // It takes no parent window and an empty callback; once the second use returns, no modal
        // widget may remain.
        ToolButton15Command(nullptr, folder, [] {});
    }
    EXPECT_EQ(seen, QStringList({QStringLiteral("|"), QStringLiteral("|")}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
