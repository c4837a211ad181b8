/*
 * Passes each copy's bytes through to the file until limit_ bytes are written in all, installed as
 * the copy writer from construction until destruction.
 */
#include "failing_writer.h"

#include <cerrno>
#include <unistd.h>

namespace korimo::testing {

FailingWriter::FailingWriter(std::size_t limit) : limit_(limit)
{
    platform::setCopyWriter(this);
}

FailingWriter::~FailingWriter()
{
    platform::setCopyWriter(nullptr);
}

bool FailingWriter::write(int fd, const char* data, std::size_t size)
{
    // Example: limit_ 10, written 8, size 5 gives room 2 and part 2; written becomes 10, failed is
    // set and the call returns false with ENOSPC.
    const std::size_t room = limit_ - written;
    const std::size_t part = size < room ? size : room;
    if (part > 0 && ::write(fd, data, part) != static_cast<ssize_t>(part))
        return false;
    written += part;
    if (part < size) {
        failed = true;
        errno = ENOSPC;
        return false;
    }
    return true;
}

} // namespace korimo::testing
