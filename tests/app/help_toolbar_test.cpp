// The guide's first page against the window it describes: every toolbar button, with its key.
#include "app/main_window.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "window_driver.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace korimo;
using namespace korimo::testing;

namespace {

// Reads the guide's first page as UTF-8 from the help sources folder; if the file cannot be opened
// the result is an empty string, so toolbarRows comes back empty and the test stops at its ASSERT
// instead of passing with nothing checked.
QString firstPage()
{
    QFile file(QDir(QStringLiteral(KORIMO_HELP_SOURCES)).filePath(QStringLiteral("index.html")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Drops every tag and then collapses runs of whitespace, so a cell such as "<b>Ctrl+P</b>"
// followed by a line break compares as plain "Ctrl+P".
QString withoutTags(QString html)
{
    return html.remove(QRegularExpression(QStringLiteral("<[^>]*>"))).simplified();
}

// The toolbar table of the first page: button caption → the key the page gives for it.
std::map<QString, QString> toolbarRows()
{
    // The lazy capture, with dots matching line breaks, takes only the first toolbar table on the
    // page, however many lines it spans.
    const QRegularExpression table(QStringLiteral("<table class=\"toolbar\"[^>]*>(.*?)</table>"),
                                   QRegularExpression::DotMatchesEverythingOption);
    // A row counts only when a third cell opens after the first two; the first cell gives the
    // caption and the second the key. Should two rows share a caption, the later one wins in the
    // map.
    const QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td><td>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    std::map<QString, QString> rows;
    for (auto it = row.globalMatch(table.match(firstPage()).captured(1)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rows[withoutTags(m.captured(1))] = withoutTags(m.captured(2));
    }
    return rows;
}

} // namespace

TEST(HelpFirstPage, ListsEveryToolbarButtonWithItsShortcut)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    const std::map<QString, QString> rows = toolbarRows();
    ASSERT_FALSE(rows.empty()) << "no toolbar table on the first page";

    int buttons = 0;
    // Each tool button under ToolBar1 is counted and must have its caption as a row on the page.
    for (const QToolButton* button : ToolBar1(*w)->findChildren<QToolButton*>()) {
        ++buttons;
        const auto row = rows.find(button->text());
        ASSERT_NE(row, rows.end()) << button->text().toStdString() << " is not on the first page";
        // The window tells a button's key in its accessible description; the page must give the same.
        const QRegularExpression key(QStringLiteral("快捷键：([A-Za-z0-9+]+)"));
        const QRegularExpressionMatch told = key.match(button->accessibleDescription());
        // When the description names a key, the page's cell only has to contain it, so extra text
        // around the key is accepted; a button with no key must show exactly "无".
        if (told.hasMatch())
            EXPECT_TRUE(row->second.contains(told.captured(1))) << button->text().toStdString();
        else
            EXPECT_EQ(row->second, QStringLiteral("无")) << button->text().toStdString();
    }
    // At least seven buttons must have been checked, so a toolbar that was found empty cannot
    // pass.
    EXPECT_GE(buttons, 7);
    EXPECT_TRUE(rows.count(CheckBox1(*w)->text()) == 1) << "the demonstration switch is not on the first page";

    // The keys of the toolbar's commands, as the program binds them.
    const std::map<QString, QString> keys{
        {QStringLiteral("帮助说明"), QStringLiteral("F1")},
        {QStringLiteral("打印体温曲线"), QStringLiteral("Ctrl+P")},
        {QStringLiteral("退出程序"), QStringLiteral("Ctrl+Q")},
        {QStringLiteral("今天"), QStringLiteral("Ctrl+T")},
        {QStringLiteral("新周期"), QStringLiteral("Ctrl+N")},
    };
    // Unlike the containment check above, these bindings must equal the page's key cell exactly.
    for (const auto& [caption, key] : keys) {
        const auto row = rows.find(caption);
        ASSERT_NE(row, rows.end()) << caption.toStdString();
        EXPECT_EQ(row->second, key) << caption.toStdString();
    }
}
