#pragma once

#include <QString>

class QFont;
class QWidget;

namespace korimo::platform {

// Loading ahead what a first paint needs, for the time the program waits anyway (at start, for
// the key of the working file). The first paint of a window loads the faces it draws in, lays
// out their glyphs and rasterizes each glyph it has not drawn before; done here, that paint only
// draws. Nothing is shown.

// Draws window, built but not yet shown, once into a throwaway picture: the faces, glyphs and
// style pictures of everything it shows before it has data.
void warmFirstPaint(QWidget& window);

// Draws text in font into a throwaway picture: the face and the glyphs of text.
void warmGlyphs(const QFont& font, const QString& text);

} // namespace korimo::platform
