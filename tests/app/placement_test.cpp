#include "app/main_window.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "window_driver.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace korimo::testing;

// The main window (865 × 682) on a screen it does not fit: wider than the offscreen screen
// (800 × 800), and wider and taller than a 1280 × 1024 screen at twice the scale (640 × 512 in the
// window's units; CTest runs this case that way too). Along a side where the window is larger it
// starts at the area's edge; along the others it is centred.
TEST(MainWindowPlacement, AWindowLargerThanTheScreenOpensAtTheAreasTopLeftNeverOffIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    const QRect frame = w->frameGeometry();
    const bool wider = frame.width() >= area.width();
    const bool taller = frame.height() >= area.height();
    ASSERT_TRUE(wider || taller) << "the screen holds the window: nothing to test";
    EXPECT_EQ(frame.left(), wider ? area.left() : area.left() + (area.width() - frame.width()) / 2);
    EXPECT_EQ(frame.top(), taller ? area.top() : area.top() + (area.height() - frame.height()) / 2);
    // The caption and the toolbar are within reach.
    EXPECT_TRUE(area.contains(frame.topLeft()));
    EXPECT_TRUE(area.contains(ToolBar1(*w)->mapToGlobal(QPoint(0, 0))));
}
