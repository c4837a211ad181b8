#pragma once

#include <QIcon>
#include <QString>

namespace korimo {

// Korimo's own pictures. Their sources are the SVG files in resources/icons/; the build renders
// them into PNGs at the sizes the program shows and compiles those in, so the program needs no
// SVG support at run time and shows exactly the pixels that were checked.

// A toolbar command's picture by the name of its SVG ("help", "print", "guide", "update",
// "backup", "exit", "analysis"): 16 px, and 32 px for screens at twice the density. Null for an
// unknown name.
QIcon toolbarIcon(const QString& name);

// The program's own icon, at every size a window manager or a task bar asks for.
QIcon applicationIcon();

} // namespace korimo
