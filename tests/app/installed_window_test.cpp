// The main window of an installed Korimo: its program files in one folder, the user's working
// file in another.
#include "app/main_window.h"
#include "data/query.h"
#include "program_folder.h"
#include "recording_shell.h"
#include "scripted_dialogs.h"
#include "widgets/db_grid.h"
#include "window_driver.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace korimo;
using korimo::testing::ProgramFolder;
using korimo::testing::RecordingShell;
using korimo::testing::ScriptedDialogs;
using namespace korimo::testing;

namespace {

// Returns the 说明 field of Q1's current record as text. The test gives each file's cycle its own
// note ("demo", "mine"), so the result shows which file the window is reading.
QString cycleNote(TFrm_Main& w)
{
    return Q1(w)->fieldByName(QStringLiteral("说明")).asText();
}

// The two folders stand apart. Only the program folder gets the version ini and the demonstration
// cycle, and its working file is removed. The data folder gets only a working cycle, and the
// window is given both paths.
TEST(InstalledWindow, ReadsProgramFilesBesideTheProgramAndTheWorkingFileFromTheDataFolder)
{
    ProgramFolder program;
    program.removeDataFile(); // a package brings none
    program.writeVersionIni("[Ver]\nVer=3.1\n");
    program.addCycle(program.demoFile(), QDate(2010, 1, 4), 28, QStringLiteral("demo"));
    ProgramFolder data;
    data.addCycle(QDate(2024, 3, 1), 28, QStringLiteral("mine"));

    ScriptedDialogs dialogs;
    RecordingShell shell;
    TFrm_Main w(program.path(), data.path());
    w.show();

    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Korimo--V3.1"));
    // Finding the data folder's file in the connection string shows that the working file came
    // from the second path, not from beside the program.
    EXPECT_TRUE(w.connection().connectionString().contains(data.dataFile()));
    EXPECT_EQ(cycleNote(w), QStringLiteral("mine"));

    // Help is looked up in the program folder, since that is the path the shell is asked to open.
    QTest::mouseClick(ToolButton10(w), Qt::LeftButton);
    EXPECT_EQ(shell.opened, QStringList{program.path() + QStringLiteral("help/help.chm")});

    CheckBox1(w)->click();
    EXPECT_EQ(cycleNote(w), QStringLiteral("demo"));
    CheckBox1(w)->click();
    EXPECT_EQ(cycleNote(w), QStringLiteral("mine"));
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
