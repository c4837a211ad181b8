// The start of the program as main() runs it: what the user sees, in which order. The main window
// is built while the working file's key is derived, but nothing of it comes before the passphrase
// question, and the boxes of a failed connect come before the window.
#include "app/main_window.h"
#include "app/start_up.h"
#include "data/connection.h"
#include "data/connection_string.h"
#include "data/database_key.h"
#include "file_contents.h"
#include "modal_driver.h"
#include "privacy/unlock_window.h"
#include "program_folder.h"
#include "read_only_folder.h"
#include "scripted_dialogs.h"
#include "window_driver.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace korimo;
using namespace korimo::testing;
using korimo::privacy::TFrmUnlock;
using Kind = ScriptedDialogs::Kind;

namespace {

const QString kPassphrase = QStringLiteral("春天 spring 7");

// A portable Korimo in the folder.
ProgramPaths portable(const ProgramFolder& folder)
{
    ProgramPaths paths;
    paths.programFolder = folder.path();
    paths.dataFolder = folder.path();
    return paths;
}

// The working file keyed with kPassphrase in place of the program's password (by this Korimo, or
// by an earlier one with the engine's derivation), the key forgotten as by a new start.
void keyWithPassphrase(const ProgramFolder& folder, KeyDerivation how = KeyDerivation::Argon2id)
{
    QString passphrase = kPassphrase;
    const DatabaseKey key = DatabaseKey::forNewFile(Secret::fromText(passphrase), how);
    const QString keyed = folder.dataFile() + QStringLiteral(".keyed");
    {
        QFile empty(keyed);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    Connection conn;
    conn.setConnectionString(BuildConnectionString(folder.dataFile()));
    conn.copyTo(keyed, &key);
    conn.disconnect();
    ASSERT_TRUE(QFile::remove(folder.dataFile()));
    ASSERT_TRUE(QFile::rename(keyed, folder.dataFile()));
    forgetFileKey(folder.dataFile());
}

// main(): the key derivation begun before the application, then the rest of the start.
std::unique_ptr<TFrm_Main> start(const ProgramFolder& folder)
{
    beginStart(portable(folder));
    return startMainWindow(*qApp, portable(folder));
}

class StartUp : public ::testing::Test {
protected:
    void TearDown() override { forgetFileKey(folder.dataFile()); }

    // What stood on the screen while the passphrase question was up.
    struct AtTheQuestion {
        bool asked = false;
        bool mainWindowVisible = false;
        QStringList boxes;
    };
    // Answers the question with the passphrase, or 取消 when it is empty.
    void answerQuestion(const QString& passphrase)
    {
        whenShown<TFrmUnlock>([this, passphrase](TFrmUnlock* window) {
            if (window->isBusy())
                return false;
            question.asked = true;
            question.mainWindowVisible = visibleWindow<TFrm_Main>() != nullptr;
            question.boxes = dialogs.texts();
            if (passphrase.isEmpty()) {
                QTest::mouseClick(control<QPushButton>(*window, "Button2"), Qt::LeftButton);
            } else {
                control<QLineEdit>(*window, "Edit1")->setText(passphrase);
                QTest::mouseClick(control<QPushButton>(*window, "Button1"), Qt::LeftButton);
            }
            return true;
        });
    }

    ProgramFolder folder;
    ScriptedDialogs dialogs;
    AtTheQuestion question;
};

} // namespace

TEST_F(StartUp, AWorkingFileOpensIntoAWindowReadyToShowWithoutABox)
{
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("first"), {{36.3, true}, {36.5}});
    folder.writeVersionIni("[Ver]\nVer=3.1\n");
    const std::unique_ptr<TFrm_Main> w = start(folder);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->connection().isConnected());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Korimo--V3.1"));
    w->show();
    EXPECT_EQ(Series1(*w).count(), 2);
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(StartUp, AFailedConnectShowsItsBoxBeforeTheWindow)
{
    folder.removeDataFile();
    const std::unique_ptr<TFrm_Main> w = start(folder);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    const QString expected =
        QStringLiteral("无法打开数据文件。\n原因：Could not find file '%1'.").arg(folder.dataFile());
    EXPECT_EQ(dialogs.texts(Kind::Error), QStringList{expected}) << "no question for a missing file";
    w->show();
    EXPECT_EQ(dialogs.texts(Kind::Error), (QStringList{expected, expected}));
}

TEST_F(StartUp, APassphraseIsAskedForBeforeAnythingElseIsShown)
{
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("first"), {{36.3, true}, {36.5}});
    keyWithPassphrase(folder);
    answerQuestion(kPassphrase);
    const std::unique_ptr<TFrm_Main> w = start(folder);
    ASSERT_TRUE(question.asked);
    EXPECT_FALSE(question.mainWindowVisible);
    EXPECT_TRUE(question.boxes.isEmpty());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->connection().isConnected());
    w->show();
    EXPECT_EQ(Q1(*w)->recordCount(), 1);
    EXPECT_EQ(Series1(*w).count(), 2);
    EXPECT_TRUE(dialogs.shown().empty());
}

// A working file keyed by an earlier Korimo: the start asks, opens it, keys it anew with Argon2id
// while the question stays busy, and says so in one line before the main window shows.
TEST_F(StartUp, AFileKeyedByAnEarlierKorimoIsKeyedAnewAndTheUserToldBeforeTheWindow)
{
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("first"), {{36.3, true}, {36.5}});
    keyWithPassphrase(folder, KeyDerivation::Engine);
    answerQuestion(kPassphrase);
    const std::unique_ptr<TFrm_Main> w = start(folder);
    ASSERT_TRUE(question.asked);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.texts(), QStringList{TFrmUnlock::kUpgraded});
    EXPECT_FALSE(dialogs.shown().front().windows.contains(QStringLiteral("Frm_Main"))) << "before the window";
    w->show();
    EXPECT_EQ(Q1(*w)->recordCount(), 1);
    EXPECT_EQ(Series1(*w).count(), 2);
    QString passphrase = kPassphrase;
    const Secret secret = Secret::fromText(passphrase);
    EXPECT_TRUE(*fileKey(folder.dataFile()) == DatabaseKey::forFile(folder.dataFile(), secret))
        << "the key of Argon2id";
    EXPECT_EQ(dialogs.texts().size(), 1) << "told once";
}

TEST_F(StartUp, CancellingThePassphraseQuestionEndsTheStartWithoutABox)
{
    keyWithPassphrase(folder);
    const QByteArray before = [&] {
        QFile file(folder.dataFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    answerQuestion(QString());
    EXPECT_EQ(start(folder), nullptr);
    EXPECT_TRUE(question.asked);
    EXPECT_TRUE(dialogs.shown().empty()) << "the window's FormCreate never ran";
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TFrm_Main*>(widget), nullptr) << "no main window is left behind";
    QFile file(folder.dataFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// The demonstration switch is the toolbar's 125 × 35 pixels, skin and all: a click anywhere on it
// switches, and a screen reader is told that size.
TEST_F(StartUp, TheDemonstrationSwitchAnswersOverItsWhole125By35Pixels)
{
    const std::unique_ptr<TFrm_Main> w = start(folder);
    ASSERT_NE(w, nullptr);
    w->show();
    QCheckBox* demo = CheckBox1(*w);
    EXPECT_EQ(demo->size(), QSize(125, 35));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(demo)->rect().size(), QSize(125, 35));
    for (const QPoint at : {QPoint(1, 1), QPoint(123, 1), QPoint(123, 33), QPoint(1, 33), QPoint(62, 17)}) {
        const bool before = demo->isChecked();
        QTest::mouseClick(demo, Qt::LeftButton, {}, at);
        EXPECT_NE(demo->isChecked(), before) << "a click at " << at.x() << "," << at.y();
    }
}

// A folder may be named anything: Korimo in a folder whose name holds ";" or reads like a
// connection string ("p;Data Source=<another folder>") starts on its own working file, and never
// opens the file that such a name points at.
TEST(StartUpInAnyFolder, OpensItsOwnWorkingFileWhateverTheFolderIsNamed)
{
    ProgramFolder decoy;
    decoy.addCycle(QDate(2009, 1, 1), 28, QStringLiteral("decoy"));
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray decoyBefore = bytesOf(decoy.dataFile());
    for (const QString& name : {QStringLiteral("semi;colon"), QStringLiteral("p;Data Source=") + decoy.path()}) {
        SCOPED_TRACE(name.toStdString());
        ProgramFolder folder(name);
        folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("own"), {{36.3, true}, {36.5}});
        ScriptedDialogs dialogs;
        const std::unique_ptr<TFrm_Main> w = start(folder);
        ASSERT_NE(w, nullptr);
        w->show();
        EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(Q1(*w)->recordCount(), 1);
        EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("own"));
        EXPECT_EQ(Series1(*w).count(), 2);
        w->close();
    }
    EXPECT_TRUE(bytesOf(decoy.dataFile()) == decoyBefore);
    EXPECT_FALSE(QFile::exists(decoy.dataFile() + QStringLiteral("-wal"))) << "the decoy was opened";
}

// A data folder that cannot be written (a read-only medium, a folder of another user's): Korimo
// still shows the data and says, in Chinese, that changes cannot be stored; the grids take no
// typing and the commands that would store say why they do not. No English box, nothing written.
TEST(StartUpReadOnly, ShowsTheDataAndSaysThatChangesCannotBeStored)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("kept"), {{36.3, true}, {36.5}});
    const QString dataFolder = folder.path() + QStringLiteral("Data");
    const QStringList names = namesIn(dataFolder);
    const QByteArray before = readAll(folder.dataFile());
    ScriptedDialogs dialogs;
    {
        ReadOnlyFolder readOnly(dataFolder);
        const std::unique_ptr<TFrm_Main> w = start(folder);
        ASSERT_NE(w, nullptr);
        w->show();
        EXPECT_TRUE(dialogs.texts(Kind::Error).isEmpty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(
            dialogs.texts(Kind::Message),
            QStringList{QStringLiteral("不能写入数据文件（%1）：它或它所在的文件夹是只读的，或者您没有写入的权限。"
                                       "Korimo 只显示其中的数据，所做的修改不能保存。")
                            .arg(folder.dataFile())});
        ASSERT_EQ(Q1(*w)->recordCount(), 1);
        EXPECT_EQ(Q1(*w)->fieldByName(QStringLiteral("说明")).asText(), QStringLiteral("kept"));
        EXPECT_EQ(Series1(*w).count(), 2);
        EXPECT_TRUE(DBGrid1(*w)->isReadOnly());
        EXPECT_TRUE(DBGrid2(*w)->isReadOnly());

        dialogs.clear();
        for (QPushButton* command : {Button1(*w), Button2(*w), Button3(*w), Button4(*w)})
            QTest::mouseClick(command, Qt::LeftButton);
        EXPECT_EQ(dialogs.texts(), QStringList(4, QStringLiteral("数据文件是只读的，修改不能保存！")));
        w->close();
        EXPECT_FALSE(w->isVisible());
    }
    EXPECT_EQ(namesIn(dataFolder), names) << "nothing made beside the working file";
    EXPECT_TRUE(readAll(folder.dataFile()) == before);
}
