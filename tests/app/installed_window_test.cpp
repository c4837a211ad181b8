// The main window of an installed Korimo: its program files in one folder, the user's working
// file in another.
#include "app/main_window.h"
#include "data/query.h"
#include "program_folder.h"
#include "recording_shell.h"
#include "scripted_dialogs.h"
#include "widgets/db_grid.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace korimo;
using korimo::testing::ProgramFolder;
using korimo::testing::RecordingShell;
using korimo::testing::ScriptedDialogs;

namespace {

QString cycleNote(TFrm_Main& w)
{
    return w.Q1->fieldByName(QStringLiteral("说明")).asText();
}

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
    EXPECT_EQ(w.DataFile, data.dataFile());
    EXPECT_EQ(w.DemoDataFile, program.demoFile());
    EXPECT_EQ(cycleNote(w), QStringLiteral("mine"));

    QTest::mouseClick(w.ToolButton10, Qt::LeftButton);
    EXPECT_EQ(shell.opened, QStringList{program.path() + QStringLiteral("help/help.chm")});

    w.CheckBox1->click();
    EXPECT_EQ(cycleNote(w), QStringLiteral("demo"));
    w.CheckBox1->click();
    EXPECT_EQ(cycleNote(w), QStringLiteral("mine"));
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
