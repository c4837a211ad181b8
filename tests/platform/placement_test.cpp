/*
 * Checks where windows are placed: a table of frame sizes and available areas pins down the
 * positions placeInArea computes, and a real dialog larger than the primary screen's area is
 * placed with placeOnScreen, shown, and checked for where it lands.
 */
#include "platform/placement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using korimo::platform::placeInArea;

TEST(WindowPlacement, CentresAWindowThatFitsAndPutsALargerOneAtTheAreasTopLeft)
{
    const struct {
        const char* what;
        QSize frame;
        QRect area;
        // Each axis is handled on its own: a side that fits is centred and rounded down, one that
        // does not is pinned to the area's edge, e.g. 460 wide in 1280 gives 410, and 393 high in
        // 1024 gives 315.
        QPoint placed;
    } cases[] = {
        {"fits: centred", QSize(460, 393), QRect(0, 0, 1280, 1024), QPoint(410, 315)},
        {"fits below a top panel", QSize(200, 100), QRect(0, 30, 800, 570), QPoint(300, 265)},
        {"fits on a second screen", QSize(200, 100), QRect(1280, 0, 800, 600), QPoint(1580, 250)},
        // 865 × 682 at twice the scale on a 1280 × 1024 screen: 640 × 512 in the window's units.
        {"larger both ways", QSize(865, 682), QRect(0, 0, 640, 512), QPoint(0, 0)},
        {"larger both ways, below a panel", QSize(865, 682), QRect(0, 27, 640, 485), QPoint(0, 27)},
        {"wider only", QSize(720, 200), QRect(0, 0, 640, 512), QPoint(0, 156)},
        {"taller only", QSize(300, 600), QRect(0, 0, 640, 512), QPoint(170, 0)},
        {"as large as the area", QSize(640, 512), QRect(0, 0, 640, 512), QPoint(0, 0)},
        {"larger, on a screen left of the primary", QSize(900, 700), QRect(-800, 0, 800, 600), QPoint(-800, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeInArea(c.frame, c.area), c.placed) << c.what;
}

TEST(WindowPlacement, AWindowLargerThanTheScreenIsShownAtTheAreasTopLeft)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QDialog window;
    // Going past the area in both directions makes the top-left case hold whatever the screen's
    // size.
    window.setFixedSize(area.width() + 200, area.height() + 100);
    korimo::platform::placeOnScreen(window);
    window.show();
    // The frame's corner is compared, not the client area's, so the border and title bar also
    // start at the area's corner.
    EXPECT_EQ(window.frameGeometry().topLeft(), area.topLeft());
    window.close();
}
