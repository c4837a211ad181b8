// Long work gives the memory it freed back to the system when it is done.
#include "platform/free_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// This process's resident memory in KiB (VmRSS of /proc/self/status). Unused where the sanitizer
// skips the test.
[[maybe_unused]] long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

// As a report leaves it: many small blocks freed, a few kept between them, so that the allocator
// cannot shrink the heap from its top and keeps the free pages for the process.
TEST(FreeMemoryWhenDone, GivesThePagesTheWorkFreedBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#else
    constexpr std::size_t kBlock = 4000;
    constexpr std::size_t kBlocks = 40000; // 160 MB
    std::vector<std::unique_ptr<char[]>> kept;
    long afterWork = 0;
    {
        const korimo::platform::FreeMemoryWhenDone freeWhenDone;
        std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
        for (std::size_t i = 0; i < kBlocks; ++i) {
            blocks[i] = std::make_unique<char[]>(kBlock);
            std::memset(blocks[i].get(), 1, kBlock);
        }
        for (std::size_t i = 0; i < kBlocks; i += 256)
            kept.push_back(std::move(blocks[i]));
        blocks.clear();
        afterWork = residentKiB();
    }
    const long whenDone = residentKiB();
    ASSERT_GT(afterWork, 0);
    // Of the 160 MB freed, at least 100 MB leave the process.
    EXPECT_LT(whenDone, afterWork - 100 * 1024)
        << "resident after the work " << afterWork << " KiB, when done " << whenDone << " KiB";
#endif
}
