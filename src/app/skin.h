#pragma once

#include <QColor>
#include <QPalette>

class QApplication;
class QWidget;

namespace korimo {

// The program's one fixed look: its own palette for every window and dialog, whatever the
// desktop's, and a few colours of its own on the standard controls (navy captions of buttons,
// group boxes and the toolbar's check box, a light-blue face under a toolbar button the mouse is
// on). It sets no size, margin or padding, so every control stays exactly where the code puts it.
// Call once the application exists: its palette then replaces the one the desktop gave.
void applySkin(QApplication& app);
// The skin's palette: light faces and dark text, every colour of every state set, so that no
// colour of a dark (or any other) desktop palette shows through and pairs a light text with a
// face the skin keeps light.
QPalette skinPalette();
// The text of the grids' cells, on every one of their row colours and on the current cell's sky
// blue.
inline QColor cellText()
{
    return QColor(0, 0, 0);
}
// The faces of the main window: a pale blue window and panel, the toolbar in a white-to-blue
// gradient.
void paintMainWindowFaces(QWidget* window, QWidget* panel, QWidget* toolbar);

// The "3D light" of the classic desktop, the colour of the grids' odd rows. The even rows'
// RGB(227,223,224) was chosen against it, for a faint alternation; the styles' own light shades
// are far darker (Fusion's Midlight is RGB(202,202,202)) and would band the rows heavily. It is a
// colour of its own rather than the palette's Midlight, which the style also draws with.
inline QColor threeDLight()
{
    return QColor(227, 227, 227);
}

} // namespace korimo
