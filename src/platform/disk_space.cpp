/*
 * Reports the bytes an ordinary user may still write on the file system holding path, from
 * statvfs, unless a probe installed by setFreeSpaceProbe answers every call instead.
 */
#include "platform/disk_space.h"

#include <QFile>

#include <sys/statvfs.h>

namespace korimo::platform {
namespace {

std::function<std::int64_t(const QString&)>& probe()
{
    static std::function<std::int64_t(const QString&)> installed;
    return installed;
}

} // namespace

std::int64_t freeBytesAt(const QString& path)
{
    if (probe())
        return probe()(path);
    struct statvfs fs;
    if (::statvfs(QFile::encodeName(path).constData(), &fs) != 0)
        return -1;
    // f_bavail counts blocks left to non-root users, in f_frsize units: 1000 blocks of 4096 bytes
    // give 4096000.
    return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

void setFreeSpaceProbe(std::function<std::int64_t(const QString&)> replacement)
{
    probe() = std::move(replacement);
}

} // namespace korimo::platform
