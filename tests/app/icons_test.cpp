/*
 * Checks that each toolbar button shows its own picture, one that is neither among the style's
 * standard pictures nor shared with another button. It also checks that toolbarIcon supplies both
 * 16 and 32 pixel drawings and uses the larger one at double density. Finally it checks that the
 * window carries the application icon. imageOf renders every icon into ARGB32 images, so each
 * comparison is pixel by pixel whatever format the icon came in.
 */
#include "app/icons.h"
#include "app/main_window.h"
#include "program_folder.h"
#include "scripted_dialogs.h"
#include "window_driver.h"

#include <QApplication>
#include <QMetaEnum>
#include <QStyle>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace korimo;
using namespace korimo::testing;
using korimo::testing::ProgramFolder;
using korimo::testing::ScriptedDialogs;
using korimo::testing::startProgram;

namespace {

// The ratio is the device pixel ratio: a size of 16 at ratio 2.0 asks for 32 device pixels.
QImage imageOf(const QIcon& icon, int size, qreal ratio = 1.0)
{
    return icon.pixmap(QSize(size, size), ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Eight buttons in all; the last two have no accessor and are found by object name.
QList<QToolButton*> toolButtons(TFrm_Main& w)
{
    return {ToolButton10(w),
            ToolButton1(w),
            ToolButton6(w),
            ToolButton8(w),
            ToolButton15(w),
            ToolButton13(w),
            control<QToolButton>(w, "ToolButton16"),
            control<QToolButton>(w, "ToolButton17")};
}

} // namespace

TEST(Toolbar, EveryCommandShowsAPictureOfItsOwn)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);

    // Every picture the style has, at the size the toolbar shows.
    QList<QImage> standard;
    // Walks the StandardPixmap enum through its meta-object; values from SP_CustomBase up are left
    // out, since they are not the style's own pictures.
    const QMetaEnum pixmaps = QMetaEnum::fromType<QStyle::StandardPixmap>();
    for (int i = 0; i < pixmaps.keyCount(); ++i) {
        const auto which = static_cast<QStyle::StandardPixmap>(pixmaps.value(i));
        if (which < QStyle::SP_CustomBase)
            standard << imageOf(w->style()->standardIcon(which), 16);
    }
    // More than 50 pictures are required, so that a short or failed enumeration cannot make the
    // "not a style picture" check pass too easily.
    ASSERT_GT(standard.size(), 50);

    QList<QImage> seen;
    for (QToolButton* b : toolButtons(*w)) {
        const std::string name = b->objectName().toStdString();
        ASSERT_FALSE(b->icon().isNull()) << name;
        const QImage picture = imageOf(b->icon(), 16);
        EXPECT_EQ(picture.size(), QSize(16, 16)) << name;
        // QList::contains compares with QImage equality, that is, by size, format and pixels.
        EXPECT_FALSE(standard.contains(picture)) << name << " shows one of the style's pictures";
        EXPECT_FALSE(seen.contains(picture)) << name << " shows the same picture as another button";
        seen << picture;
        // The layout is kept: a 16-pixel picture above the caption.
        EXPECT_EQ(b->iconSize(), QSize(16, 16)) << name;
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << name;
    }
}

TEST(Toolbar, PicturesAtTwiceTheDensityAreDrawnForIt)
{
    for (const char* name : {"help", "print", "guide", "update", "backup", "exit", "analysis", "today"}) {
        const QIcon icon = toolbarIcon(QLatin1String(name));
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16))) << name;
        EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32))) << name;
        // On a screen at twice the density the 16-pixel place gets the 32-pixel drawing, not the
        // small one blown up.
        const QPixmap sharp = icon.pixmap(QSize(16, 16), 2.0);
        EXPECT_EQ(sharp.size(), QSize(32, 32)) << name;
        EXPECT_EQ(sharp.toImage().convertToFormat(QImage::Format_ARGB32), imageOf(icon, 32)) << name;
        // scaled with its default arguments resizes to exactly 32 by 32. The sharp pixmap must
        // differ from it, proving a separate drawing was used.
        const QImage blownUp = imageOf(icon, 16).scaled(32, 32);
        EXPECT_NE(sharp.toImage().convertToFormat(QImage::Format_ARGB32), blownUp) << name;
    }
    // A name with no drawings gives a null icon rather than a fallback picture.
    EXPECT_TRUE(toolbarIcon(QStringLiteral("no-such-picture")).isNull());
}

TEST(StartUp, TheWindowShowsKorimosIcon)
{
    ProgramFolder folder;
    ScriptedDialogs dialogs;
    auto w = startProgram(folder);
    const QIcon icon = w->windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_EQ(imageOf(icon, 32), imageOf(applicationIcon(), 32));
    // The window icon must not be the style's generic desktop picture.
    EXPECT_NE(imageOf(icon, 32), imageOf(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon), 32));
}
