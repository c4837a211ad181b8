#pragma once

class QCoreApplication;

namespace korimo::platform {

// Qt's own words in Simplified Chinese: the file dialogs, the buttons of Qt's standard dialogs,
// the editing menu of a text field. They come from Debian's qt6-translations-l10n, which the set-up
// script and the package install; where it is missing they stay English and nothing else changes.
// True when the translation was found. It belongs to the application from then on.
bool installQtChinese(QCoreApplication& app);

} // namespace korimo::platform
