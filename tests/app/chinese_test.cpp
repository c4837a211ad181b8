// The words of Korimo's own windows once the program has started as main() starts it: Chinese,
// Qt's file dialogs and standard buttons included, except in the boxes whose English the platform
// the program stems from gives (their buttons read OK, Yes, No and Cancel).
#include "app/main_window.h"
#include "app/start_up.h"
#include "platform/dialogs.h"
#include "program_folder.h"
#include "scripted_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korimo;
using namespace korimo::testing;
using korimo::platform::dialogs;

namespace {

// Runs `act` on the application's modal window as soon as it is up, from the event loop the
// window runs in.
void whenModalIsUp(std::function<void(QDialog*)> act)
{
    QTimer::singleShot(0, [act] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            act(modal);
        else
            whenModalIsUp(act);
    });
}

// The texts of the visible buttons of a window, without their mnemonic marks.
QStringList buttonTexts(const QWidget* window)
{
    QStringList texts;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (button->isVisible() && !button->text().isEmpty())
            texts << QString(button->text()).remove(QLatin1Char('&'));
    texts.sort();
    return texts;
}

// What a window shows as words: its labels and its buttons.
QStringList wordsOf(const QWidget* window)
{
    QStringList words = buttonTexts(window);
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible())
            words << QString(label->text()).remove(QLatin1Char('&'));
    return words;
}

// The words of the modal window that `show` opens, which is then closed unanswered.
QStringList wordsWhile(const std::function<void()>& show, bool buttonsOnly)
{
    QStringList seen;
    whenModalIsUp([&seen, buttonsOnly](QDialog* modal) {
        seen = buttonsOnly ? buttonTexts(modal) : wordsOf(modal);
        modal->reject();
    });
    show();
    return seen;
}

class KorimosOwnWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgramPaths paths;
        paths.programFolder = folder_.path();
        paths.dataFolder = folder_.path();
        {
            ScriptedDialogs quiet; // the start itself shows nothing
            beginStart(paths);
            window_ = startMainWindow(*qApp, paths);
        }
        ASSERT_NE(window_, nullptr);
        platform::setDialogs(nullptr); // the real boxes from here on
    }

    ProgramFolder folder_;
    std::unique_ptr<TFrm_Main> window_;
};

} // namespace

TEST_F(KorimosOwnWords, TheBoxesOfThePlatformKeepTheirEnglishButtons)
{
    const QString text = QStringLiteral("确定要删除吗？");
    const struct {
        const char* what;
        std::function<void()> show;
        QStringList buttons;
    } boxes[] = {
        {"message", [&] { dialogs().message(nullptr, text); }, {QStringLiteral("OK")}},
        {"confirm", [&] { dialogs().confirm(nullptr, text); }, {QStringLiteral("No"), QStringLiteral("Yes")}},
        {"warning question",
         [&] { dialogs().warningQuestion(nullptr, text); },
         {QStringLiteral("No"), QStringLiteral("Yes")}},
        {"question",
         [&] { dialogs().question(nullptr, QStringLiteral("下载"), text); },
         {QStringLiteral("No"), QStringLiteral("Yes")}},
        {"delete record",
         [&] { dialogs().confirmOkCancel(nullptr, QStringLiteral("Delete record?")); },
         {QStringLiteral("Cancel"), QStringLiteral("OK")}},
        {"error", [&] { dialogs().error(nullptr, text); }, {QStringLiteral("OK")}},
        {"information", [&] { dialogs().information(nullptr, text); }, {QStringLiteral("OK")}},
    };
    for (const auto& box : boxes)
        EXPECT_EQ(wordsWhile(box.show, true), box.buttons) << box.what;
}

TEST_F(KorimosOwnWords, ItsOwnQuestionsAnswerInChinese)
{
    const QDate day(2026, 11, 19);
    const struct {
        const char* what;
        std::function<void()> ask;
    } questions[] = {
        {"the first day", [&] { dialogs().askDate(nullptr, QStringLiteral("新周期的第一天："), day); }},
        {"the passphrase", [] { dialogs().askPassphrase(nullptr, QStringLiteral("请输入密码：")); }},
        // The ways are radio buttons: their own words are in the list too.
        {"the way",
         [&] {
             dialogs().askChoice(nullptr, QStringLiteral("导出哪些周期？"), {platform::Choice{QStringLiteral("全部")}},
                                 0, day, day);
         }},
    };
    for (const auto& question : questions) {
        QStringList buttons = wordsWhile(question.ask, true);
        buttons.removeAll(QStringLiteral("全部"));
        EXPECT_EQ(buttons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")})) << question.what;
    }
}

TEST_F(KorimosOwnWords, TheFileDialogsSpeakChinese)
{
    const QString filter = QStringLiteral("CSV文件(*.csv)|*.csv");
    const struct {
        const char* what;
        std::function<void()> show;
        QString accept;
    } files[] = {
        {"open", [&] { dialogs().openFile(nullptr, filter, QString()); }, QStringLiteral("打开")},
        {"save", [&] { dialogs().saveFile(nullptr, filter, QStringLiteral("周期")); }, QStringLiteral("保存")},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        const QStringList words = wordsWhile(file.show, false);
        const QString all = words.join(u'|');
        for (const char* english : {"Look in:", "File name:", "Files of type:", "Open", "Save", "Cancel"})
            EXPECT_FALSE(words.contains(QLatin1String(english))) << english << " in " << all.toStdString();
        for (const QString& chinese :
             {QStringLiteral("查找范围"), QStringLiteral("文件名"), QStringLiteral("取消"), file.accept})
            EXPECT_TRUE(all.contains(chinese)) << chinese.toStdString() << " not in " << all.toStdString();
    }
}
