#pragma once

#include <QColor>

class QApplication;

namespace korimo {

// The program's one fixed look: a style sheet that only colours the standard controls. It sets no
// size, margin or padding, so every control stays exactly where the layout puts it.
void applySkin(QApplication& app);

// The "3D light" of the classic desktop, the colour of the grids' odd rows. The even rows'
// RGB(227,223,224) was chosen against it, for a faint alternation; the styles' own light shades
// are far darker (Fusion's Midlight is RGB(202,202,202)) and would band the rows heavily. It is a
// colour of its own rather than the palette's Midlight, which the style also draws with.
inline QColor threeDLight() { return QColor(227, 227, 227); }

} // namespace korimo
