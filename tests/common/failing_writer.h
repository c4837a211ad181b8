#pragma once

#include "platform/file_copy.h"

#include <cstddef>

namespace korimo::testing {

// Writes the first `limit` bytes of all copies, then fails as a full disk would.
class FailingWriter final : public platform::CopyWriter {
public:
    explicit FailingWriter(std::size_t limit);
    ~FailingWriter() override;
    bool write(int fd, const char* data, std::size_t size) override;

    std::size_t written = 0;
    bool failed = false;

private:
    std::size_t limit_;
};

} // namespace korimo::testing
