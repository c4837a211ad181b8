/*
 * Drives the main window's chart output buttons on a folder with one cycle: the saved picture is
 * compared pixel for pixel with what the chart renders, and printing is checked through a
 * recording printer, with and without a printer present. Scripted dialogs answer the file question
 * and collect each message shown.
 */
#include "app/main_window.h"
#include "chart/chart.h"
#include "program_folder.h"
#include "recording_printer.h"
#include "scripted_dialogs.h"
#include "window_driver.h"

#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::testing;
using korimo::testing::ProgramFolder;
using korimo::testing::ScriptedDialogs;
using korimo::testing::startProgram;
using korimo::testing::TestDay;
using Kind = ScriptedDialogs::Kind;

TEST(ChartOutputFromTheMainWindow, SavesExactlyWhatTheScreenShows)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("一月"), {TestDay(36.4, true), TestDay(36.6)});
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    QTemporaryDir dir;
    // The chosen name has no extension; the file is then looked for as curve.jpg.
    dialogs.choose(dir.filePath(QStringLiteral("curve")));
    QTest::mouseClick(Button6(*w), Qt::LeftButton);
    ASSERT_EQ(dialogs.texts(Kind::Message), QStringList{QStringLiteral("曲线保存为图片文件成功！")});
    // The proposed file name is the cycle's note.
    ASSERT_EQ(dialogs.shown().front().fileName, QStringLiteral("一月"));
    // Read as BMP despite the .jpg name, so this checks the file's content format, not its
    // extension.
    const QImage saved(dir.filePath(QStringLiteral("curve.jpg")), "BMP");
    ASSERT_EQ(saved.size(), QSize(814, 376));
    // Converted to RGB32 so that both images have the same format when compared.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), DBChart1(*w)->renderImage());
}

TEST(ChartOutputFromTheMainWindow, PrintsTheChartOrSaysThereIsNoPrinter)
{
    ProgramFolder folder;
    folder.addCycle(QDate(2010, 1, 1), 28, QStringLiteral("a"), {TestDay(36.4)});
    ScriptedDialogs dialogs;
    korimo::testing::RecordingPrinter printer;
    auto w = startProgram(folder);
    QTest::mouseClick(ToolButton1(*w), Qt::LeftButton);
    EXPECT_TRUE(printer.calls.contains(QStringLiteral("beginJob DBChart1")));
    EXPECT_EQ(printer.calls.constLast(), QStringLiteral("endJob"));
    EXPECT_TRUE(dialogs.shown().empty());

    // The same window again, with no printer: an error is shown and no job begins.
    printer.present = false;
    printer.calls.clear();
    QTest::mouseClick(ToolButton1(*w), Qt::LeftButton);
    EXPECT_EQ(dialogs.texts(Kind::Error),
              QStringList{QStringLiteral("There is no default printer currently selected.")});
    EXPECT_FALSE(printer.calls.join(QLatin1Char(' ')).contains(QStringLiteral("beginJob")));
}
