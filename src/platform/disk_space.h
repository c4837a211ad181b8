#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace korimo::platform {

// Bytes an ordinary user may still write on the file system that holds path; -1 when it cannot
// be told.
std::int64_t freeBytesAt(const QString& path);

// Tests install a probe of their own (a nearly full disk is hard to come by); an empty function
// restores the real one.
void setFreeSpaceProbe(std::function<std::int64_t(const QString&)> probe);

} // namespace korimo::platform
