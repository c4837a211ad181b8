#pragma once

#include <QString>

namespace korimo::platform {

// Korimo's folder among the user's data, "<base>/korimo/" with its separator, where base is
// xdgDataHome when that is an absolute path and "<home>/.local/share" otherwise (the desktop's
// rule: an unset, empty or relative XDG_DATA_HOME counts as not set).
QString userDataFolderFrom(const QString& xdgDataHome, const QString& home);
// The same for the running user.
QString userDataFolder();

// Makes folder and whichever of its parents are missing, each one the owner's alone (0700)
// whatever the file creation mask: they hold the user's data. Folders that exist already keep
// their modes, whoever made them. True when folder exists as a folder afterwards.
bool makePrivateFolder(const QString& folder);

} // namespace korimo::platform
