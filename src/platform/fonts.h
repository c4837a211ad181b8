#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace korimo::platform {

// The faces of Korimo's look. The look names its families as the classic desktop did: "宋体" for
// the windows, the grids and the chart, "Arial" for the chart's day markers, "Roman" for the
// backup window's panels, and the dialogs' default. Each is drawn in one face that Korimo chooses
// and that its setup script and package install, never in whatever face the machine would map
// the name to (a real Arial, Liberation Sans, Nimbus Sans, Noto Sans CJK), so that the same build
// draws the same pixels on every machine. A glyph the face lacks comes from Korimo's other faces
// first.

// The faces tried, in order, for a family of the look; the empty name is the dialogs' default.
// An unknown name is tried as it stands.
QStringList lookFaces(const QString& family);
// A font of the look's family, drawn in its faces; the caller sets the size.
QFont lookFont(const QString& family);

// Call once, after the application object exists: the look's names get Korimo's faces wherever a
// font asks for them by name, and the dialogs' default (message boxes, file dialogs, hints) is the
// "宋体" face at 12 pixels.
void installLookFaces();

} // namespace korimo::platform
