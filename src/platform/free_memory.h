#pragma once

namespace korimo::platform {

// Gives the memory a long piece of work freed back to the system when the work is done, however it
// ends: the C library's allocator keeps freed memory for the process otherwise, so that after a
// report of 2,000 cycles the program would hold on to a hundred megabytes it no longer uses.
class FreeMemoryWhenDone {
public:
    FreeMemoryWhenDone() = default;
    ~FreeMemoryWhenDone();
    FreeMemoryWhenDone(const FreeMemoryWhenDone&) = delete;
    FreeMemoryWhenDone& operator=(const FreeMemoryWhenDone&) = delete;
    FreeMemoryWhenDone(FreeMemoryWhenDone&&) = delete;
    FreeMemoryWhenDone& operator=(FreeMemoryWhenDone&&) = delete;
};

} // namespace korimo::platform
