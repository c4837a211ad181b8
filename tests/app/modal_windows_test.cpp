// While a window is modal, nothing behind it runs a command: the mouse is held back by the
// windowing system, but the accessibility action "press" reaches a button directly.
#include "app/main_window.h"
#include "backup/sys_data_bak.h"
#include "modal_driver.h"
#include "program_folder.h"
#include "recording_shell.h"
#include "scripted_dialogs.h"
#include "window_driver.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::testing;

namespace {

// What a screen reader does when the user activates a button.
void pressThroughAccessibility(QAbstractButton* button)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

TEST(ModalWindows, TheAccessibilityActionOnAToolbarButtonBehindAModalWindowRunsNothing)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    RecordingShell shell;
    auto w = startProgram(folder);
    QToolButton* help = ToolButton10(*w);

    bool pressed = false;
    whenShown<backup::TFrmSysDataBak>([&](backup::TFrmSysDataBak* window) {
        if (!pressed) {
            pressThroughAccessibility(help);
            pressed = true;
            return false;
        }
        // The press clicks the button a moment later, from the event loop of the modal window.
        if (help->isDown())
            return false;
        window->close();
        return true;
    });
    QTest::mouseClick(ToolButton15(*w), Qt::LeftButton);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(shell.opened.isEmpty());

    // Once the modal window has closed, the same action runs the command.
    pressThroughAccessibility(help);
    EXPECT_TRUE(serveUntil([&] { return !shell.opened.isEmpty(); }));
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
