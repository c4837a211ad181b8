#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace korimo::platform {

// Where a window whose frame is `frame` goes in a screen's free area (the screen without its
// panels and docks): centred, except that along a side where the window is larger than the area
// it starts at the area's edge, so that its caption and toolbar stay within reach. At twice the
// scale the main window is larger than a 1280 × 1024 screen; centred, it would begin off-screen.
QPoint placeInArea(QSize frame, const QRect& area);

// Moves a top-level window there on the primary screen. Call before it is shown.
void placeOnScreen(QWidget& window);

} // namespace korimo::platform
