// "设置密码" shows the strength of the new passphrase as it is typed, and refuses one that is too
// short or among the most common ones, saying why and changing nothing. The window is the real
// one, typed into key by key.
#include "privacy/password_window.h"

#include "controls.h"
#include "modal_driver.h"
#include "privacy/passphrase_strength.h"
#include "scripted_dialogs.h"
#include "working_folder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::testing;
using korimo::privacy::TFrmPassword;

namespace {

// Sends one KeyPress per QChar, with key code 0 and the character as its text. The edit inserts
// each character, and its change handlers run after every one. No KeyRelease is sent.
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

} // namespace

TEST(PasswordWindow, TheStrengthIsShownAsTheNewPassphraseIsTyped)
{
    WorkingFolder folder;
    TFrmPassword window(folder);
    window.show();
    QLabel* strength = control<QLabel>(window, "Label5");
    QProgressBar* bar = control<QProgressBar>(window, "ProgressBar2");
    QLineEdit* edit = control<QLineEdit>(window, "Edit2");
    EXPECT_EQ(strength->text(), QStringLiteral("密码强度：（至少10个字符）"));
    EXPECT_EQ(bar->value(), 0);

    struct Step {
        const char* typed; // added to what is there
        const char* said;
        int bar;
    };
    // Typing is cumulative. "qwer" has 4 characters, so it is too short. "qwertyuiop" has 10 and
    // is on the common list. Adding " 月亮" gives 13 characters and is judged weak (bar 2). The last
    // step is judged very strong (bar 5).
    const Step steps[] = {
        {"qwer", "密码强度：很弱（太短，至少10个字符）", 1},
        {"tyuiop", "密码强度：很弱（最常用的密码之一）", 1},
        {" 月亮", "密码强度：弱", 2},
        {"代表 my heart", "密码强度：很强", 5},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.typed);
        typeInto(edit, QString::fromUtf8(step.typed));
        EXPECT_EQ(strength->text(), QString::fromUtf8(step.said));
        EXPECT_EQ(bar->value(), step.bar);
        // The verdict is also set as the field's accessible description, so a screen reader gives
        // it with the field.
        EXPECT_EQ(edit->accessibleDescription(), QString::fromUtf8(step.said)) << "read out with the field";
    }
    // Emptied, it says what it needs again.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(strength->text(), QStringLiteral("密码强度：（至少10个字符）"));
}

TEST(PasswordWindow, AShortOrCommonNewPassphraseIsRefusedWithTheReason)
{
    struct Case {
        const char* passphrase;
        const QString& reason;
    };
    // "春眠不觉晓 1" counts seven characters, under the ten required. The other two are on the common
    // list.
    const Case cases[] = {
        {"春眠不觉晓 1", privacy::kTooShort},
        {"Password123", privacy::kTooCommon},
        {"woaini1314", privacy::kTooCommon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passphrase);
        WorkingFolder folder;
        ScriptedDialogs dialogs;
        TFrmPassword window(folder);
        window.show();
        // The window is made active because the focus check further down needs an active window.
        QApplication::setActiveWindow(&window);
        typeInto(control<QLineEdit>(window, "Edit2"), QString::fromUtf8(c.passphrase));
        typeInto(control<QLineEdit>(window, "Edit3"), QString::fromUtf8(c.passphrase));
        QTest::mouseClick(control<QPushButton>(window, "Button1"), Qt::LeftButton);
        // The window is not busy because a refusal happens before any key derivation starts.
        EXPECT_FALSE(window.isBusy()) << "nothing is derived";
        EXPECT_EQ(dialogs.texts(), QStringList{c.reason});
        EXPECT_TRUE(window.isVisible()) << "asked again";
        EXPECT_TRUE(control<QLineEdit>(window, "Edit2")->text().isEmpty());
        EXPECT_TRUE(control<QLineEdit>(window, "Edit3")->text().isEmpty());
        EXPECT_TRUE(control<QLineEdit>(window, "Edit2")->hasFocus());
        // No key is recorded for the file, which still opens with the program's password: nothing
        // was changed.
        EXPECT_FALSE(fileKey(folder.dataFile()).has_value());
        EXPECT_EQ(opensWith(folder.dataFile(), QString()), "program");
    }
}

// A passphrase that is long enough and not common is set, weak or not: the window said how weak.
TEST(PasswordWindow, ALongEnoughUncommonPassphraseIsSet)
{
    WorkingFolder folder;
    ScriptedDialogs dialogs;
    TFrmPassword window(folder);
    window.show();
    // Ten different digits are long enough and not on the list, so they are accepted although
    // judged weak.
    const QString passphrase = QStringLiteral("9182736450");
    typeInto(control<QLineEdit>(window, "Edit2"), passphrase);
    typeInto(control<QLineEdit>(window, "Edit3"), passphrase);
    EXPECT_EQ(control<QLabel>(window, "Label5")->text(), QStringLiteral("密码强度：弱"));
    QTest::mouseClick(control<QPushButton>(window, "Button1"), Qt::LeftButton);
    // Setting the key runs while the window reports busy. The test waits for that to end and fails
    // if it never does.
    ASSERT_TRUE(serveUntil([&] { return !window.isBusy(); }));
    EXPECT_EQ(dialogs.texts(), QStringList{TFrmPassword::kSet});
    EXPECT_EQ(opensWith(folder.dataFile(), passphrase), "passphrase");
}
