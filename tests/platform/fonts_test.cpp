#include "platform/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <set>
#include <string>

using korimo::platform::lookFaces;
using korimo::platform::lookFont;

namespace {

// The faces that draw `text` in `font`, as the text layout picks them glyph by glyph (a face that
// lacks a glyph hands it on to the next one); in lower case, as a face found through a name the
// machine maps is spelled that way.
std::set<std::string> facesDrawing(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::set<std::string> faces;
    for (const QGlyphRun& run : layout.glyphRuns())
        faces.insert(run.rawFont().familyName().toLower().toStdString());
    return faces;
}

struct FaceCase {
    const char* family; // as the look names it
    const char* text;   // what the program draws in it
    const char* face;   // the one face that draws all of it
};

} // namespace

// The faces the setup script and the package install; a machine without one of them cannot draw
// Korimo's look.
TEST(LookFaces, AreInstalled)
{
    for (const char* face : {"AR PL UMing CN", "DejaVu Sans"})
        EXPECT_TRUE(QFontDatabase::hasFamily(QLatin1String(face))) << face;
}

// Whatever else the machine has (a real Arial, Liberation Sans, Noto Sans CJK, Nimbus Sans), each
// family of the look is drawn in the face Korimo chose for it, and so is every glyph the program
// draws in it: the chart's title, key, values and markers, the grids' flags, the panels' texts.
TEST(LookFaces, EachFamilyOfTheLookIsDrawnInTheFaceKorimoChose)
{
    const FaceCase cases[] = {
        {"宋体", "基础体温曲线图“--”体温 “▲”月经 “★”同房 36.55 √－ 覆盖线 36.40", "AR PL UMing CN"},
        {"SimSun", "体温记录 2024/3/1", "AR PL UMing CN"},
        {"Arial", "▲★", "DejaVu Sans"},
        {"Roman", "选择数据备份路径 浏览 确定 退出 D:\\bak", "AR PL UMing CN"},
        {"", "确定 取消 是 否 OK Cancel 体温超出范围", "AR PL UMing CN"}, // the dialogs' default
    };
    for (const FaceCase& c : cases) {
        QFont font = lookFont(QString::fromUtf8(c.family));
        font.setPixelSize(12);
        EXPECT_EQ(QFontInfo(font).family().toStdString(), c.face) << c.family;
        EXPECT_EQ(facesDrawing(font, QString::fromUtf8(c.text)),
                  std::set<std::string>{QString::fromUtf8(c.face).toLower().toStdString()})
            << c.family;
        EXPECT_EQ(font.families().first().toStdString(), c.face) << c.family;
    }
}

TEST(LookFaces, TheNamesInTheCodeAndTheDialogsDefaultMapToTheSameFaces)
{
    korimo::platform::installLookFaces();
    for (const char* family : {"宋体", "SimSun", "Arial", "Roman"}) {
        QFont named{QString::fromUtf8(family)};
        named.setPixelSize(12);
        QFont chosen = lookFont(QString::fromUtf8(family));
        chosen.setPixelSize(12);
        EXPECT_EQ(QFontInfo(named).family(), QFontInfo(chosen).family()) << family;
    }
    EXPECT_EQ(QApplication::font().families(), lookFaces(QString()));
    EXPECT_EQ(QApplication::font().pixelSize(), 12);
}
