#include "app/main_window.h"
#include "app/skin.h"
#include "contrast.h"
#include "modal_driver.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "test_http_server.h"
#include "update/download.h"
#include "update/update_window.h"
#include "window_driver.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace korimo;
using namespace korimo::testing;

namespace {

// qt6ct's "darker" colour scheme, as a desktop that uses it hands it to every Qt program.
QPalette darkerScheme()
{
    QPalette p;
    const struct {
        QPalette::ColorRole role;
        const char* colour;
    } roles[] = {
        {QPalette::WindowText, "#ffffff"},    {QPalette::Button, "#424245"},
        {QPalette::Light, "#979797"},         {QPalette::Midlight, "#5e5c5b"},
        {QPalette::Dark, "#302f2e"},          {QPalette::Mid, "#4a4947"},
        {QPalette::Text, "#ffffff"},          {QPalette::BrightText, "#ffffff"},
        {QPalette::ButtonText, "#ffffff"},    {QPalette::Base, "#3d3d3d"},
        {QPalette::Window, "#222020"},        {QPalette::Shadow, "#e7e4e0"},
        {QPalette::Highlight, "#12608a"},     {QPalette::HighlightedText, "#f9f9f9"},
        {QPalette::Link, "#0986d3"},          {QPalette::LinkVisited, "#a70b06"},
        {QPalette::AlternateBase, "#5c5b5a"}, {QPalette::ToolTipBase, "#3f3f36"},
        {QPalette::ToolTipText, "#ffffff"},
    };
    for (const auto& r : roles)
        p.setColor(r.role, QColor(QLatin1String(r.colour)));
    return p;
}

// 28 days with readings, markers and a rise, so that the grids and the analysis have text to show.
std::vector<TestDay> someDays()
{
    std::vector<TestDay> days;
    for (int d = 1; d <= 28; ++d)
        days.push_back({d < 15 ? 36.30 : 36.70, d <= 5, d == 13, d == 1 ? QStringLiteral("感冒") : QString()});
    return days;
}

// The program started on a desktop whose palette is dark: the desktop's palette is in place
// before Korimo applies its skin, as in main(). Style and palette go back to the tests' own
// afterwards.
class DarkDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        style_ = QApplication::style()->name();
        palette_ = QApplication::palette();
        QApplication::setPalette(darkerScheme());
        applySkin(*qApp);
        folder_.addCycle(QDate(2024, 1, 1), 28, QStringLiteral("一月"), someDays());
        folder_.addCycle(QDate(2024, 1, 29), 30, QStringLiteral("二月"), someDays());
    }

    void TearDown() override
    {
        QApplication::setStyle(QStyleFactory::create(style_));
        QApplication::setPalette(palette_);
    }

    // Every caption and cell text of the window, measured in a picture of it.
    static void expectReadable(QWidget& window)
    {
        const QImage picture = window.grab().toImage();
        const std::vector<TextPlace> places = textPlacesOf(window);
        EXPECT_GE(places.size(), 2u) << window.objectName().toStdString();
        for (const TextPlace& place : places) {
            const TextContrast seen = measureText(picture, place.rect);
            EXPECT_GE(seen.ratio, kReadableContrast)
                << window.objectName().toStdString() << ": " << place.what.toStdString() << " is "
                << seen.ink.name().toStdString() << " on " << seen.background.name().toStdString();
        }
    }

    // Opens a modal window through its command and measures it while it is shown.
    template <class W>
    void expectReadableWhenShown(
        const std::function<void()>& command, const std::function<void(W&)>& prepare = [](W&) {})
    {
        bool measured = false;
        whenShown<W>([&](W* window) {
            prepare(*window);
            expectReadable(*window);
            measured = true;
            window->close();
            return true;
        });
        command();
        EXPECT_TRUE(measured);
    }

    ProgramFolder folder_;
    ScriptedDialogs dialogs_;

private:
    QString style_;
    QPalette palette_;
};

TEST(TextContrastMeasure, TellsReadableTextFromNearWhiteOnALightFace)
{
    const struct {
        const char* ink;
        const char* face;
        bool readable;
    } cases[] = {
        {"#000000", "#ffffff", true},  {"#1d3f66", "#eef3f8", true},
        {"#f0f0f0", "#dcdcdc", false}, // near-white on a light face
        {"#1d3f66", "#424245", false}, // navy on a dark face
        {"#ffffff", "#e3e3e3", false},
    };
    for (const auto& c : cases) {
        QLabel label(QStringLiteral("体温记录 36.5"));
        QPalette p = label.palette();
        p.setColor(QPalette::WindowText, QColor(QLatin1String(c.ink)));
        p.setColor(QPalette::Window, QColor(QLatin1String(c.face)));
        label.setPalette(p);
        label.setAutoFillBackground(true);
        label.resize(120, 24);
        const TextContrast seen = measureText(label.grab().toImage(), label.rect());
        EXPECT_EQ(seen.ratio >= kReadableContrast, c.readable) << c.ink << " on " << c.face << ": " << seen.ratio;
        EXPECT_EQ(seen.background, QColor(QLatin1String(c.face))) << c.ink << " on " << c.face;
    }
}

TEST_F(DarkDesktop, TheMainWindowStaysReadable)
{
    auto w = startProgram(folder_);
    // The current cell of each grid, and one with the focus, are drawn too.
    DBGrid2(*w)->setFocus();
    expectReadable(*w);
}

TEST_F(DarkDesktop, TheBackupWindowStaysReadable)
{
    auto w = startProgram(folder_);
    // A folder typed into the first box, so that an edit's text is measured too.
    expectReadableWhenShown<QDialog>(
        [&] { ToolButton15(*w)->click(); },
        [](QDialog& window) { control<QLineEdit>(window, "Edit1")->setText(QStringLiteral("/home/用户/备份/")); });
}

TEST_F(DarkDesktop, TheAnalysisWindowStaysReadable)
{
    auto w = startProgram(folder_);
    expectReadableWhenShown<QDialog>([&] { control<QToolButton>(*w, "ToolButton16")->click(); });
}

TEST_F(DarkDesktop, TheAnalysisTablesLastColumnsStayReadable)
{
    // A cycle with a marked reading and a short high phase, so that 不计体温 and 提示 have text.
    std::vector<TestDay> days;
    for (int d = 1; d <= 24; ++d)
        days.push_back({d < 17 ? 36.30 : 36.70, false, false, d == 3 ? QStringLiteral("【不计】发烧") : QString()});
    folder_.addCycle(QDate(2024, 2, 28), 24, QStringLiteral("三月"), days);
    auto w = startProgram(folder_);
    expectReadableWhenShown<QDialog>(
        [&] { control<QToolButton>(*w, "ToolButton16")->click(); },
        [](QDialog& window) {
            auto* table = window.findChild<QTableWidget*>(QStringLiteral("TableCycles"));
            ASSERT_NE(table, nullptr);
            table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
            ASSERT_GT(table->horizontalHeader()->visualIndexAt(table->viewport()->width() - 2),
                      table->columnCount() - 2)
                << "the last columns are in view";
        });
}

TEST_F(DarkDesktop, TheUpdateAndDownloadWindowsStayReadable)
{
    TestHttpServer server([](const TestHttpServer::Request&, TestHttpServer::Connection& c) {
        c.send(TestHttpServer::answer(200, "2.0"));
    });
    update::TFrm_Update window({folder_.path(), QString::fromLatin1(server.host()), QStringLiteral("2.0")}, [] {});
    window.show();
    expectReadable(window);

    update::TfmDownload download(folder_.path());
    download.show();
    expectReadable(download);
}

TEST_F(DarkDesktop, KorimosMessageBoxesStayReadable)
{
    platform::setDialogs(nullptr); // the real boxes
    expectReadableWhenShown<QMessageBox>(
        [] { platform::dialogs().message(nullptr, QStringLiteral("曲线保存为图片文件成功！")); });
    expectReadableWhenShown<QMessageBox>([] { platform::dialogs().error(nullptr, QStringLiteral("体温超出范围")); });
}

} // namespace
