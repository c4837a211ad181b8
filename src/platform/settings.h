#pragma once

#include <QString>

namespace korimo::platform {

// The few choices Korimo remembers from one start to the next (the analysis on the chart), in
// "settings.ini" in its folder among the user's data: the same file for a portable and an
// installed Korimo, and none of it health data. A setting that was never stored, or a file that
// cannot be read, gives the fallback; a setting that cannot be stored is simply not remembered.
bool settingFlag(const QString& key, bool fallback);
void storeSettingFlag(const QString& key, bool value);

} // namespace korimo::platform
