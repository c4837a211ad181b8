#pragma once

#include <QString>

namespace korimo::platform {

// Korimo's folder among the user's data, "<base>/korimo/" with its separator, where base is
// xdgDataHome when that is an absolute path and "<home>/.local/share" otherwise (the desktop's
// rule: an unset, empty or relative XDG_DATA_HOME counts as not set).
QString userDataFolderFrom(const QString& xdgDataHome, const QString& home);
// The same for the running user.
QString userDataFolder();

// True when the running user may create files in folder. The superuser may write anywhere, so
// the folder's own permission bits decide for every user alike (a folder made read-only is
// read-only for the superuser too); what the bits do not show, a read-only mount or an access
// list, is asked of the system on top. Cheap: no file is created.
bool isWritableFolder(const QString& folder);

} // namespace korimo::platform
