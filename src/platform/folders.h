#pragma once

#include <QString>

namespace korimo::platform {

// Korimo's folder among the user's data, "<base>/korimo/" with its separator, where base is
// xdgDataHome when that is an absolute path and "<home>/.local/share" otherwise (the desktop's
// rule: an unset, empty or relative XDG_DATA_HOME counts as not set).
QString userDataFolderFrom(const QString& xdgDataHome, const QString& home);
// The same for the running user.
QString userDataFolder();

} // namespace korimo::platform
