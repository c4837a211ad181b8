/*
 * Drives the real Qt dialogs returned by platform::dialogs(). Before each blocking call, a test
 * schedules a callback that finds the modal window once it is up, records what it shows and
 * answers it with clicks or keys; afterwards the test compares those records and the returned
 * answer with its case. The order matters: the callback is queued first because it can only run
 * from the event loop that the modal window starts, so a call made without it would wait for a
 * user. Each test calls setDialogs(nullptr) before using dialogs().
 */
#include "platform/dialogs.h"
#include "qt_printers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace korimo;
using korimo::platform::dialogs;

namespace {

// What the real box showed, read while it was up.
struct SeenBox {
    // Set only when the modal window really was a message box, so the wrong kind of window fails
    // the test instead of passing it.
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The full set of standard buttons the box offered.
    QMessageBox::StandardButtons buttons;
    // The default push button, mapped back to its standard button value.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// What the real file dialog offered.
struct SeenFileDialog {
    bool shown = false;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    // True unless the dialog had DontConfirmOverwrite set.
    bool confirmsOverwrite = true;
    // The first selected file when the dialog appeared, which is where the proposed name shows up.
    QString proposed;
};

// Runs `act` on the application's modal window as soon as it is up, from the event loop the
// window runs in.
void whenModalIsUp(std::function<void(QWidget*)> act)
{
    // A zero-delay single shot runs on the next pass of whatever event loop is running, which is
    // the modal window's own loop once it is open; until a modal widget exists the callback
    // schedules itself again, so it keeps polling. act is captured by value because the callback
    // can run after the caller's frame has gone.
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
        else
            whenModalIsUp(act);
    });
}

} // namespace

// One row per message-box method: the expected title, icon and buttons, the button to press and
// the value the call must then return.
TEST(QtDialogs, EachBoxHasItsTitleIconButtonsAndAnswer)
{
    platform::setDialogs(nullptr);
    using B = QMessageBox;
    struct Case {
        const char* what;
        // Methods that return nothing are wrapped to return false, so every row can compare an
        // answer.
        std::function<bool()> show; // the call, true for a Yes or OK answer
        QString title;
        B::Icon icon;
        B::StandardButtons buttons;
        B::StandardButton press;
        bool answer;
    };
    // The same non-ASCII text is used for every box and must come back unchanged.
    const QString text = QStringLiteral("确定要删除吗？");
    const Case cases[] = {
        {"message",
         [&] {
             dialogs().message(nullptr, text);
             return false;
         },
         QStringLiteral("Korimo"), B::NoIcon, B::Ok, B::Ok, false},
        {"confirm yes", [&] { return dialogs().confirm(nullptr, text); }, QStringLiteral("Confirm"), B::Question,
         B::Yes | B::No, B::Yes, true},
        {"confirm no", [&] { return dialogs().confirm(nullptr, text); }, QStringLiteral("Confirm"), B::Question,
         B::Yes | B::No, B::No, false},
        {"warning question", [&] { return dialogs().warningQuestion(nullptr, text); }, QStringLiteral("Warning"),
         B::Warning, B::Yes | B::No, B::Yes, true},
        {"question", [&] { return dialogs().question(nullptr, QStringLiteral("提示"), text); }, QStringLiteral("提示"),
         B::Question, B::Yes | B::No, B::No, false},
        {"ok or cancel", [&] { return dialogs().confirmOkCancel(nullptr, text); }, QStringLiteral("Confirm"),
         B::Question, B::Ok | B::Cancel, B::Ok, true},
        {"cancelled", [&] { return dialogs().confirmOkCancel(nullptr, text); }, QStringLiteral("Confirm"), B::Question,
         B::Ok | B::Cancel, B::Cancel, false},
        {"error",
         [&] {
             dialogs().error(nullptr, text);
             return false;
         },
         QStringLiteral("Korimo"), B::Critical, B::Ok, B::Ok, false},
        {"information",
         [&] {
             dialogs().information(nullptr, text);
             return false;
         },
         QStringLiteral("Korimo"), B::Information, B::Ok, B::Ok, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeenBox seen;
        // Capturing seen and c by reference works here because c.show() does not return until the
        // box has closed.
        whenModalIsUp([&seen, &c](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // Closing a window of another kind lets the pending call return, so the test ends
            // instead of hanging.
            if (box == nullptr) {
                modal->close();
                return; // fails on `shown` below
            }
            seen.shown = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = box->standardButtons();
            // standardButton maps the default QPushButton back to its enum value, so it can be
            // compared with the button sets.
            seen.defaultButton = box->standardButton(box->defaultButton());
            // The click closes the box with that button as the answer.
            box->button(c.press)->click();
        });
        const bool answer = c.show();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.title, c.title);
        EXPECT_EQ(seen.text, text);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        // The first button is the default one: Enter answers Yes or OK.
        EXPECT_EQ(seen.defaultButton, (c.buttons & B::Yes) ? B::Yes : B::Ok);
        EXPECT_EQ(answer, c.answer);
    }
}

// Runs open and save dialogs through accepting and cancelling, checking the filters, the mode, the
// proposed name and what the call returns.
TEST(QtDialogs, FileDialogsOfferTheFiltersAndTheProposedNameAndReturnTheChoice)
{
    platform::setDialogs(nullptr);
    QTemporaryDir dir;
    // A non-ASCII name inside the temporary folder, to check that the chosen path comes back
    // unchanged.
    const QString chosen = dir.filePath(QStringLiteral("体温曲线.bmp"));
    struct Case {
        const char* what;
        bool save;
        bool accept;
    };
    const Case cases[] = {{"open, chosen", false, true},
                          {"open, cancelled", false, false},
                          {"save, chosen", true, true},
                          {"save, cancelled", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeenFileDialog seen;
        whenModalIsUp([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (dialog == nullptr) {
                modal->close();
                return;
            }
            seen.shown = true;
            seen.filters = dialog->nameFilters();
            seen.mode = dialog->acceptMode();
            seen.fileMode = dialog->fileMode();
            seen.confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            // value(0) yields an empty string rather than failing when nothing is selected.
            seen.proposed = dialog->selectedFiles().value(0);
            if (c.accept) {
                // The chosen file replaces the proposed name before accepting, so the returned
                // path shows which one the call hands back.
                dialog->selectFile(chosen);
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its own
            } else {
                dialog->reject();
            }
        });
        // Descriptions and patterns alternate, separated by '|'; two pairs must become the two Qt
        // filters "description (pattern)" checked below.
        const QString filter = QStringLiteral("位图文件|*.bmp|所有文件|*.*");
        const std::optional<QString> answer = c.save ? dialogs().saveFile(nullptr, filter, QStringLiteral("曲线"))
                                                     : dialogs().openFile(nullptr, filter, QStringLiteral("曲线"));
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.filters, (QStringList{QStringLiteral("位图文件 (*.bmp)"), QStringLiteral("所有文件 (*.*)")}));
        EXPECT_EQ(seen.mode, c.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A name that does not exist yet may be confirmed in both, and saving never asks about
        // an existing file: the commands decide that themselves.
        EXPECT_EQ(seen.fileMode, QFileDialog::AnyFile);
        if (c.save) {
            EXPECT_FALSE(seen.confirmsOverwrite);
        }
        // The proposed base name is expected to come back joined to a folder, which is why only
        // the ending is compared.
        EXPECT_TRUE(seen.proposed.endsWith(QStringLiteral("/曲线"))) << seen.proposed.toStdString();
        // A cancelled dialog gives nullopt, not an empty string.
        EXPECT_EQ(answer, c.accept ? std::optional<QString>(chosen) : std::nullopt);
    }
}

TEST(QtDialogs, TheDateQuestionProposesTheDayAndReturnsTheChosenOne)
{
    platform::setDialogs(nullptr);
    struct Case {
        const char* what;
        bool accept;
    };
    for (const Case c : {Case{"chosen", true}, Case{"cancelled", false}}) {
        SCOPED_TRACE(c.what);
        bool shown = false;
        QString title;
        QString label;
        QDate proposed;
        whenModalIsUp([&](QWidget* modal) {
            // The field is found by its object name, so renaming it in the dialog makes this
            // callback close the window and fail the test.
            auto* field = modal->findChild<QDateEdit*>(QStringLiteral("DateEdit"));
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            if (field == nullptr || buttons == nullptr) {
                modal->close();
                return;
            }
            shown = true;
            title = modal->windowTitle();
            if (const auto* text = modal->findChild<QLabel*>())
                label = text->text();
            proposed = field->date();
            // The date is changed to a different day, so an accepted dialog must return the edited
            // date and not the proposed one.
            field->setDate(QDate(2026, 11, 17));
            buttons->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        const std::optional<QDate> answer = dialogs().askDate(nullptr, QStringLiteral("新周期的第一天："),
                                                              QDate(2026, 11, 19));
        ASSERT_TRUE(shown);
        EXPECT_EQ(title, QStringLiteral("Korimo"));
        EXPECT_EQ(label, QStringLiteral("新周期的第一天："));
        EXPECT_EQ(proposed, QDate(2026, 11, 19));
        // Cancel gives nullopt even though the field was edited.
        EXPECT_EQ(answer, c.accept ? std::optional<QDate>(QDate(2026, 11, 17)) : std::nullopt);
    }
}

TEST(QtDialogs, ThePassphraseQuestionHidesWhatIsTypedAndReturnsIt)
{
    platform::setDialogs(nullptr);
    struct Case {
        const char* what;
        bool accept;
    };
    for (const Case c : {Case{"given", true}, Case{"cancelled", false}}) {
        SCOPED_TRACE(c.what);
        bool shown = false;
        QString title;
        QString label;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        whenModalIsUp([&](QWidget* modal) {
            // Found by object name, just like the date field.
            auto* field = modal->findChild<QLineEdit*>(QStringLiteral("PassphraseEdit"));
            auto* buttons = modal->findChild<QDialogButtonBox*>();
            if (field == nullptr || buttons == nullptr) {
                modal->close();
                return;
            }
            shown = true;
            title = modal->windowTitle();
            if (const auto* text = modal->findChild<QLabel*>())
                label = text->text();
            echo = field->echoMode();
            // The typed text mixes non-ASCII characters and a blank, so the comparison covers
            // encoding and inner spaces.
            field->setText(QStringLiteral("秘密 words"));
            buttons->button(c.accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        const std::optional<Secret> answer = dialogs().askPassphrase(nullptr, QStringLiteral("请输入密码："));
        ASSERT_TRUE(shown);
        EXPECT_EQ(title, QStringLiteral("Korimo"));
        EXPECT_EQ(label, QStringLiteral("请输入密码："));
        EXPECT_EQ(echo, QLineEdit::Password);
        // ASSERT rather than EXPECT, because answer is dereferenced below when it holds a value.
        ASSERT_EQ(answer.has_value(), c.accept);
        if (answer) {
            // The secret's bytes must equal the UTF-8 form of what was typed.
            EXPECT_EQ(QByteArray(answer->data(), answer->size()), QStringLiteral("秘密 words").toUtf8());
        }
    }
}

namespace {

// What the choice question showed, read while it was up, and the focus as the keys moved it.
struct SeenChoice {
    bool shown = false;
    QString title;
    QString label;
    QStringList ways;
    std::vector<bool> enabled;
    // Stays -1 when no radio button was found checked.
    int checked = -1;
    // Whether the first date field was enabled when the dialog opened; it defaults to true so that
    // a missing reading cannot pass the check that it was closed.
    bool periodOpenAtFirst = true;
    // Object name of the focused widget after Down and then Tab.
    QString focusAfterTab;
    QStringList buttons;
};

// Three ways; the second has its middle value false and must show as disabled, and only the last
// has its third value set, and it is the way whose period fields the tests reach.
std::vector<platform::Choice> reportWays()
{
    return {{QStringLiteral("全部周期"), true, false},
            {QStringLiteral("表中选中的周期"), false, false},
            {QStringLiteral("起始日期在这段时间内的周期"), true, true}};
}

} // namespace

TEST(QtDialogs, TheChoiceQuestionProposesAWayAndTakesAnotherWithItsPeriodByKeyboard)
{
    platform::setDialogs(nullptr);
    SeenChoice seen;
    whenModalIsUp([&](QWidget* modal) {
        // Both date fields are looked up by object name; if either is missing the window is closed
        // and seen.shown stays false.
        auto* from = modal->findChild<QDateEdit*>(QStringLiteral("DateFrom"));
        auto* to = modal->findChild<QDateEdit*>(QStringLiteral("DateTo"));
        if (from == nullptr || to == nullptr) {
            modal->close();
            return;
        }
        seen.shown = true;
        seen.title = modal->windowTitle();
        if (const auto* text = modal->findChild<QLabel*>())
            seen.label = text->text();
        // The radio buttons are looked up by the names Choice0 to Choice2; a missing one is
        // skipped, which the check on the listed ways then catches.
        for (int i = 0; i < 3; ++i) {
            const auto* way = modal->findChild<QRadioButton*>(QStringLiteral("Choice%1").arg(i));
            if (way == nullptr)
                continue;
            seen.ways << way->text();
            seen.enabled.push_back(way->isEnabled());
            if (way->isChecked())
                seen.checked = i;
        }
        for (const QAbstractButton* b : modal->findChild<QDialogButtonBox*>()->buttons())
            seen.buttons << b->text();
        // Read before any key is pressed, while the first way is still selected.
        seen.periodOpenAtFirst = from->isEnabled();
        // The keys go where the focus is, in the active window.
        QApplication::setActiveWindow(modal);
        // Down from the proposed way passes the one not enabled; Tab goes on to the first day.
        QTest::keyClick(modal->focusWidget(), Qt::Key_Down);
        // After Down has moved from way 0 past the disabled way 1 to way 2, Tab must land on
        // DateFrom.
        QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
        seen.focusAfterTab = modal->focusWidget()->objectName();
        // The dates are set directly instead of being typed; only the focus moves are made by key.
        from->setDate(QDate(2024, 2, 1));
        QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
        to->setDate(QDate(2024, 4, 30));
        // Return must accept the dialog through its default button, whichever field has the focus.
        QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
    });
    // Way 0 is proposed, together with the initial period that the last test expects back
    // unchanged.
    const std::optional<platform::Chosen> answer = dialogs().askChoice(
        nullptr, QStringLiteral("报告包括哪些周期？"), reportWays(), 0, QDate(2024, 1, 1), QDate(2024, 6, 1));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Korimo"));
    EXPECT_EQ(seen.label, QStringLiteral("报告包括哪些周期？"));
    EXPECT_EQ(seen.ways,
              (QStringList{QStringLiteral("全部周期"), QStringLiteral("表中选中的周期"),
                           QStringLiteral("起始日期在这段时间内的周期")}));
    EXPECT_EQ(seen.enabled, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(seen.checked, 0);
    EXPECT_FALSE(seen.periodOpenAtFirst) << "the period is open only with its way";
    EXPECT_EQ(seen.focusAfterTab, QStringLiteral("DateFrom"));
    EXPECT_EQ(seen.buttons.size(), 2);
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("确定")));
    EXPECT_TRUE(seen.buttons.contains(QStringLiteral("取消")));
    ASSERT_TRUE(answer.has_value());
    // Index 2 shows that Down skipped the disabled way.
    EXPECT_EQ(answer->index, 2);
    EXPECT_EQ(answer->from, QDate(2024, 2, 1));
    EXPECT_EQ(answer->to, QDate(2024, 4, 30));
}

// Escape sent to the window must close it with no answer.
TEST(QtDialogs, TheChoiceQuestionCancelledByEscapeTakesNoWay)
{
    platform::setDialogs(nullptr);
    bool shown = false;
    whenModalIsUp([&](QWidget* modal) {
        shown = true;
        // Escape goes to the window itself, with no focus handling needed.
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    const std::optional<platform::Chosen> answer = dialogs().askChoice(
        nullptr, QStringLiteral("报告包括哪些周期？"), reportWays(), 0, QDate(2024, 1, 1), QDate(2024, 6, 1));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(answer.has_value());
}

// Pressing Return as soon as the window is up must give the proposed way with the initial period
// unchanged.
TEST(QtDialogs, TheChoiceQuestionAcceptedAsItOpensGivesTheProposedWayAndPeriod)
{
    platform::setDialogs(nullptr);
    whenModalIsUp([&](QWidget* modal) { QTest::keyClick(modal->focusWidget(), Qt::Key_Return); });
    const std::optional<platform::Chosen> answer = dialogs().askChoice(
        nullptr, QStringLiteral("报告包括哪些周期？"), reportWays(), 0, QDate(2024, 1, 1), QDate(2024, 6, 1));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->index, 0);
    EXPECT_EQ(answer->from, QDate(2024, 1, 1));
    EXPECT_EQ(answer->to, QDate(2024, 6, 1));
}
