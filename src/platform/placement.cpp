#include "platform/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace korimo::platform {
namespace {

int placeAlong(int length, int areaStart, int areaLength)
{
    if (length >= areaLength)
        return areaStart;
    return areaStart + (areaLength - length) / 2;
}

} // namespace

QPoint placeInArea(QSize frame, const QRect& area)
{
    return {placeAlong(frame.width(), area.left(), area.width()),
            placeAlong(frame.height(), area.top(), area.height())};
}

void placeOnScreen(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    // Before the first show the frame is not known yet: it is the window itself then.
    window.move(placeInArea(window.frameGeometry().size(), screen->availableGeometry()));
}

} // namespace korimo::platform
