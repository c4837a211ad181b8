// "设置密码" on the real windows: set, a restart that asks (cancelled, wrong, right), change and
// remove; what is refused; and that the passphrase is written down nowhere.
#include "app/main_window.h"
#include "data/database_key.h"
#include "data/key_derivation.h"
#include "modal_driver.h"
#include "peer_process.h"
#include "privacy/passphrase_strength.h"
#include "privacy/password_window.h"
#include "privacy/unlock_window.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "sqlcipher_cli.h"
#include "test_passphrase_cost.h"
#include "window_driver.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>

using namespace korimo;
using namespace korimo::testing;
using korimo::privacy::TFrmPassword;
using korimo::privacy::TFrmUnlock;

namespace {

const QString kFirst = QStringLiteral("月亮代表 my heart 1");
const QString kSecond = QStringLiteral("第二个 second 2");

// Key by key as a keyboard sends them, Chinese characters as an input method commits them.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// How the working file opens through the data layer, in a connection of its own: "program", the
// passphrase given, or "neither".
std::string opensWith(const QString& path, const QString& passphrase)
{
    const auto opens = [&](const DatabaseKey* key) {
        Connection c;
        c.setConnectionString(BuildConnectionString(path));
        c.setReadOnly(true);
        c.useKey(key);
        try {
            return c.valueText(QStringLiteral("select count(*) from Heat")).toInt() == 30;
        } catch (const KeyRefused&) {
            return false;
        }
    };
    if (opens(nullptr))
        return "program";
    QString text = passphrase;
    const DatabaseKey key = DatabaseKey::forFile(path, Secret::fromText(text));
    return opens(&key) ? "passphrase: " + passphrase.toStdString() : "neither";
}

// Runs "设置密码" from the menu and fills the window: current (when asked), new twice or removal.
// Returns once the window has closed; a refusal is answered by closing the window.
struct PasswordEntry {
    QString current;
    QString next;
    QString again;
    bool remove = false;
};

void setPassword(TFrm_Main& w, const PasswordEntry& entry)
{
    bool clicked = false;
    QTimer timer;
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        TFrmPassword* window = visibleWindow<TFrmPassword>();
        if (window == nullptr || window->isBusy())
            return;
        if (clicked) {
            // Still open once the work is done: refused. Closed as the user would.
            window->close();
            return;
        }
        if (!entry.current.isEmpty())
            typeInto(control<QLineEdit>(*window, "Edit1"), entry.current);
        if (entry.remove) {
            QTest::mouseClick(control<QRadioButton>(*window, "RadioButton2"), Qt::LeftButton);
        } else {
            typeInto(control<QLineEdit>(*window, "Edit2"), entry.next);
            typeInto(control<QLineEdit>(*window, "Edit3"), entry.again);
        }
        QTest::mouseClick(control<QPushButton>(*window, "Button1"), Qt::LeftButton);
        clicked = true;
    });
    timer.start();
    N7(w)->trigger();
    EXPECT_TRUE(clicked) << "the window came";
    // The main window is the active one again, as when the user closes a window.
    QApplication::setActiveWindow(&w);
}

class Passphrase : public ::testing::Test {
protected:
    Passphrase() { folder.addCycle(QDate(2026, 5, 1), 30, QStringLiteral("五月"), {{36.5, true}, {36.4}}); }
    ~Passphrase() override { forgetFileKey(folder.dataFile()); }

    ProgramFolder folder;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(Passphrase, SetRestartChangeAndRemove)
{
    auto w = startProgram(folder);
    setPassword(*w, {QString(), kFirst, kFirst});
    EXPECT_EQ(dialogs.texts(), QStringList{TFrmPassword::kSet});
    EXPECT_EQ(opensWith(folder.dataFile(), kFirst), "passphrase: " + kFirst.toStdString());

    // The program goes on with the file: a reading typed now is stored under the passphrase.
    clickCell(DBGrid2(*w), 2, 2);
    typeText(DBGrid2(*w), QStringLiteral("36.7"));
    press(Button4(*w));
    {
        Stored stored(folder);
        EXPECT_EQ(stored.count(QStringLiteral("select * from Heat where 体温=36.7")), 1);
    }

    // A new start does not know the key: it asks. 取消 ends it with the file untouched.
    w.reset();
    forgetFileKey(folder.dataFile());
    whenShown<TFrmUnlock>([](TFrmUnlock* window) {
        QTest::mouseClick(control<QPushButton>(*window, "Button2"), Qt::LeftButton);
        return true;
    });
    EXPECT_FALSE(privacy::unlockWorkingFile(folder.dataFile()));

    // Wrong, then right.
    int step = 0;
    whenShown<TFrmUnlock>([&](TFrmUnlock* window) {
        if (window->isBusy())
            return false;
        if (step == 0) {
            typeInto(control<QLineEdit>(*window, "Edit1"), kSecond);
        } else {
            EXPECT_EQ(control<QLabel>(*window, "Label2")->text(), TFrmUnlock::kWrong);
            typeInto(control<QLineEdit>(*window, "Edit1"), kFirst);
        }
        QTest::mouseClick(control<QPushButton>(*window, "Button1"), Qt::LeftButton);
        return ++step == 2;
    });
    ASSERT_TRUE(privacy::unlockWorkingFile(folder.dataFile()));
    w = startProgram(folder);
    EXPECT_EQ(Q1(*w)->recordCount(), 1);
    EXPECT_EQ(Series1(*w).count(), 3) << "the curve is drawn with every reading";

    // Changing asks for the current passphrase first; a wrong one changes nothing.
    dialogs.clear();
    setPassword(*w, {kSecond, kSecond, kSecond});
    EXPECT_EQ(dialogs.texts(), QStringList{TFrmPassword::kWrongCurrent});
    EXPECT_EQ(opensWith(folder.dataFile(), kFirst), "passphrase: " + kFirst.toStdString());
    dialogs.clear();
    setPassword(*w, {kFirst, kSecond, kSecond});
    EXPECT_EQ(dialogs.texts(), QStringList{TFrmPassword::kChanged});
    EXPECT_EQ(opensWith(folder.dataFile(), kSecond), "passphrase: " + kSecond.toStdString());

    // Removing returns the file to the program's own key.
    dialogs.clear();
    setPassword(*w, {kSecond, QString(), QString(), true});
    EXPECT_EQ(dialogs.texts(), QStringList{TFrmPassword::kRemoved});
    EXPECT_EQ(opensWith(folder.dataFile(), QString()), "program");
    w.reset();
    forgetFileKey(folder.dataFile());
    EXPECT_TRUE(privacy::unlockWorkingFile(folder.dataFile()));
    EXPECT_EQ(visibleWindow<TFrmUnlock>(), nullptr) << "no question any more";
}

TEST_F(Passphrase, AnEmptyOrMistypedNewPassphraseIsRefusedInTheWindow)
{
    auto w = startProgram(folder);
    setPassword(*w, {QString(), QString(), QString()});
    setPassword(*w, {QString(), kFirst, kSecond});
    EXPECT_EQ(dialogs.texts(), (QStringList{TFrmPassword::kNoNew, TFrmPassword::kMismatch}));
    EXPECT_EQ(opensWith(folder.dataFile(), QString()), "program");
}

// Through the menu of the real main window: a passphrase a guesser tries first is refused with the
// reason, and the file keeps the program's password.
TEST_F(Passphrase, AShortOrCommonNewPassphraseIsRefusedWithTheReason)
{
    auto w = startProgram(folder);
    setPassword(*w, {QString(), QStringLiteral("春眠不觉晓"), QStringLiteral("春眠不觉晓")});
    setPassword(*w, {QString(), QStringLiteral("iloveyou123"), QStringLiteral("iloveyou123")});
    EXPECT_EQ(dialogs.texts(), (QStringList{privacy::kTooShort, privacy::kTooCommon}));
    EXPECT_EQ(opensWith(folder.dataFile(), QString()), "program");
}

TEST_F(Passphrase, RefusedWhileAnotherCopyHasTheFileOpen)
{
    auto w = startProgram(folder);
    PeerProcess other;
    ASSERT_EQ(other.open(folder.dataFile()), QStringLiteral("ok"));
    setPassword(*w, {QString(), kFirst, kFirst});
    EXPECT_EQ(dialogs.texts(),
              QStringList{TFrmPassword::kFailed
                          + QStringLiteral("\n原因：另一个正在运行的本系统程序打开着数据文件，请先关闭它。")});
    EXPECT_EQ(opensWith(folder.dataFile(), kFirst), "program");
    EXPECT_EQ(other.count(QStringLiteral("select * from Heat")), 30);
    // The program goes on as before.
    clickCell(DBGrid2(*w), 2, 2);
    typeText(DBGrid2(*w), QStringLiteral("36.8"));
    press(Button4(*w));
    EXPECT_EQ(other.count(QStringLiteral("select * from Heat where 体温=36.8")), 1);
}

TEST_F(Passphrase, RefusedOnTheDemonstrationData)
{
    auto w = startProgram(folder);
    QTest::mouseClick(CheckBox1(*w), Qt::LeftButton);
    N7(*w)->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("演示数据中不允许此操作！")});
    EXPECT_EQ(visibleWindow<TFrmPassword>(), nullptr);
}

TEST_F(Passphrase, WhatIsBeingTypedIsStoredFirst)
{
    auto w = startProgram(folder);
    clickCell(DBGrid2(*w), 4, 2);
    typeKeys(DBGrid2(*w), QStringLiteral("36.9"));
    ASSERT_TRUE(DBGrid2(*w)->isEditing());
    int stored = -1;
    whenShown<TFrmPassword>([&](TFrmPassword* window) {
        stored = Stored(folder).count(QStringLiteral("select * from Heat where 体温=36.9"));
        window->close();
        return true;
    });
    N7(*w)->trigger();
    EXPECT_EQ(stored, 1);
}

// The passphrase is written nowhere: not into the program's folder, the data folder, the list of
// files to delete, nor anything else among the user's data.
TEST_F(Passphrase, ThePassphraseIsWrittenDownNowhere)
{
    auto w = startProgram(folder);
    setPassword(*w, {QString(), kFirst, kFirst});
    setPassword(*w, {kFirst, kSecond, kSecond});
    clickCell(DBGrid2(*w), 2, 2);
    typeText(DBGrid2(*w), QStringLiteral("36.6"));
    press(Button4(*w));
    w.reset();
    ASSERT_EQ(dialogs.texts(), (QStringList{TFrmPassword::kSet, TFrmPassword::kChanged}));

    const QStringList folders{folder.path(), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
    int files = 0;
    for (const QString& root : folders) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray bytes = f.readAll();
            ++files;
            for (const QString& passphrase : {kFirst, kSecond}) {
                for (const QByteArray& form :
                     {passphrase.toUtf8(),
                      QByteArray(reinterpret_cast<const char*>(passphrase.utf16()), passphrase.size() * 2)})
                    EXPECT_FALSE(bytes.contains(form)) << path.toStdString();
            }
        }
    }
    EXPECT_GE(files, 2) << "the working and the demonstration file were looked at";
}

// korimo --print-key, the documented way to open the working file by hand: the real program, at
// the real cost of Argon2id, asks for the passphrase and prints the raw key of the working file
// beside it, which opens the file in the engine's own command-line tool; the passphrase alone
// does not.
TEST(PrintKeyCommand, TheProgramPrintsTheRawKeyOfItsWorkingFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty())
        GTEST_SKIP() << "the sqlcipher command-line tool is not installed (Debian package sqlcipher)";
    ProgramFolder folder;
    folder.addCycle(QDate(2026, 5, 1), 30, QStringLiteral("五月"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KORIMO_BUILD_DIR "/korimo"), folder.path() + QStringLiteral("korimo")));
    setPassphraseCost(kPassphraseCost);
    keyWithPassphrase(folder.dataFile(), kFirst);
    setPassphraseCost(kTestPassphraseCost);

    QProcess korimo;
    korimo.start(folder.path() + QStringLiteral("korimo"), {QStringLiteral("--print-key")});
    ASSERT_TRUE(korimo.waitForStarted());
    korimo.write(kFirst.toUtf8() + '\n');
    korimo.closeWriteChannel();
    ASSERT_TRUE(korimo.waitForFinished(60000));
    EXPECT_EQ(korimo.exitCode(), 0) << korimo.readAllStandardError().toStdString();
    const QString key = QString::fromUtf8(korimo.readAllStandardOutput()).trimmed();
    ASSERT_EQ(key.size(), 2 + 64 + 1) << key.toStdString();

    const auto count = [&](const QString& keyStatement) {
        return korimo::testing::sqlcipherCount(folder.dataFile(), keyStatement);
    };
    EXPECT_EQ(count(QStringLiteral("PRAGMA key = \"%1\";").arg(key)), "30");
    EXPECT_EQ(count(QStringLiteral("PRAGMA key = '%1';").arg(kFirst)),
              "Error: near line 2: file is encrypted or is not a database");
}
