/*
 * Tests the progress window used around long work. Construction sets a busy pointer at once, and
 * the destructor takes it back. The window appears only once the delay given to the static
 * setShowAfter has passed, so every test that changes the delay sets it back to 500ms. Once shown,
 * the window carries the title, a modal label built from the stage text, and a Cancel button.
 * Cancel or Escape makes the next step return false and makes stepOrStop throw WorkCancelled.
 */
#include "platform/progress_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>

using namespace korimo::platform;
using namespace std::chrono_literals;

namespace {

// Finds the window by its object name among the visible top-level widgets. It returns null when
// none is shown, which lets a test assert that the window stayed hidden.
QDialog* shownProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("FrmProgress") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// The window shows at the first step, as it does once work has taken half a second.
class ShownAtOnce : public ::testing::Test {
protected:
    // The delay is static and shared by every test in the process. The destructor therefore sets
    // back the 500ms the other tests expect, or the zero delay would reach them.
    ShownAtOnce() { ProgressWindow::setShowAfter(0ms); }
    ~ShownAtOnce() override { ProgressWindow::setShowAfter(500ms); }
};

} // namespace

TEST(ProgressWindow, ShortWorkShowsOnlyTheBusyPointerAndGoesOn)
{
    // An hour's delay keeps the window from appearing within the test, so only the busy pointer
    // can be seen.
    ProgressWindow::setShowAfter(1h);
    {
        ProgressWindow progress(nullptr, QStringLiteral("导出CSV"));
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        progress.stage(QStringLiteral("已完成%1个周期，共%2个"), 3);
        EXPECT_TRUE(progress.step(1));
        EXPECT_TRUE(progress.step(3));
        EXPECT_EQ(shownProgressWindow(), nullptr);
    }
    // The pointer is overridden for exactly the object's lifetime: leaving the inner scope runs
    // the destructor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the pointer is given back";
    ProgressWindow::setShowAfter(500ms);
}

TEST(ProgressWindow, TheWindowsBehindAreServedFromTheStart)
{
    ProgressWindow::setShowAfter(1h);
    bool served = false;
    // The timer is queued before the constructor runs. It having fired by the next line shows that
    // the constructor serves the events already waiting.
    QTimer::singleShot(0, [&] { served = true; });
    ProgressWindow progress(nullptr, QStringLiteral("导出PDF"));
    EXPECT_TRUE(served) << "what was waiting (a repaint where the file dialog stood) is done at once";
    ProgressWindow::setShowAfter(500ms);
}

TEST_F(ShownAtOnce, TheWindowShowsTheStepsDoneOfTheTotalAndCancelStopsTheWork)
{
    ProgressWindow progress(nullptr, QStringLiteral("导入CSV"));
    progress.stage(QStringLiteral("已保存%1个周期，共%2个"), 4);
    EXPECT_TRUE(progress.step(1));
    QDialog* window = shownProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("导入CSV"));
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    // %1 is the step just passed and %2 the total from stage: step(1) with a total of 4 gives
    // 已保存1个周期，共4个.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("LabelProgress"))->text(),
              QStringLiteral("已保存1个周期，共4个"));
    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("ButtonCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QStringLiteral("取消"));

    QTest::mouseClick(cancel, Qt::LeftButton);
    // The click only marks the work cancelled. The work learns of it at its next step, which
    // returns false.
    EXPECT_FALSE(progress.step(2));
    EXPECT_TRUE(progress.cancelled());
    EXPECT_THROW(stepOrStop(&progress, 3), WorkCancelled);
}

TEST_F(ShownAtOnce, TheWindowTakesTheFaceAndColoursOfTheWindowItStandsOver)
{
    QWidget owner;
    QFont face(QStringLiteral("宋体"));
    face.setPixelSize(12);
    owner.setFont(face);
    QPalette dark = owner.palette();
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    owner.setPalette(dark);
    ProgressWindow progress(&owner, QStringLiteral("导出PDF"));
    progress.stage(QStringLiteral("已完成%1个周期，共%2个"), 2);
    ASSERT_TRUE(progress.step(1));
    QDialog* window = shownProgressWindow();
    ASSERT_NE(window, nullptr);
    // Font and palette come from the owner, so a dark owner gives a dark progress window.
    EXPECT_EQ(window->font(), face);
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(30, 30, 30));
    EXPECT_EQ(window->palette().color(QPalette::WindowText), QColor(230, 230, 230));
}

TEST_F(ShownAtOnce, EscapeStopsTheWorkAsCancelDoes)
{
    ProgressWindow progress(nullptr, QStringLiteral("导出PDF"));
    progress.stage(QStringLiteral("已完成%1个周期，共%2个"), 2);
    ASSERT_TRUE(progress.step(1));
    ASSERT_NE(shownProgressWindow(), nullptr);
    QTest::keyClick(shownProgressWindow(), Qt::Key_Escape);
    EXPECT_FALSE(progress.step(2));
}

TEST(StepOrStop, WithoutStepsTheWorkAlwaysGoesOn)
{
    // A null progress pointer makes stepOrStop a no-op, so code can run with or without a window.
    EXPECT_NO_THROW(stepOrStop(nullptr, 1));
}
