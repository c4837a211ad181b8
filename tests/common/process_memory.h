#pragma once

// A process's memory as the kernel describes it: the mapping of ours that holds an address with
// its flags, every place in ours where a run of bytes occurs, and whether a process may write a
// core file. For the tests of what happens to secrets in memory.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korimo::testing {

// One mapping of /proc/self/smaps.
struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string flags; // its VmFlags: "dd" is left out of core files, "lo" is locked in memory

    bool found() const { return start != end; }
    bool has(const char* flag) const
    {
        std::istringstream words(flags);
        for (std::string word; words >> word;)
            if (word == flag)
                return true;
        return false;
    }
};

// The mapping that holds address; not found() when none does.
inline Mapping mappingOf(const void* address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    Mapping current;
    bool holds = false;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long long start = 0;
        unsigned long long end = 0;
        char dash = 0;
        std::istringstream head(line);
        // A mapping's first line: "start-end perms offset device inode [path]", in hex.
        if (head >> std::hex >> start >> dash >> end && dash == '-' && line.find(':') > line.find(' ')) {
            holds = at >= start && at < end;
            if (holds)
                current = Mapping{static_cast<std::uintptr_t>(start), static_cast<std::uintptr_t>(end), {}};
            continue;
        }
        if (holds && line.rfind("VmFlags:", 0) == 0) {
            current.flags = line.substr(8);
            return current;
        }
    }
    return {};
}

// Whether the system locks a page of ours in memory when asked: the superuser always, others up
// to their limit of locked memory. Never under the address sanitizer, which makes mlock() do
// nothing.
inline bool mayLockAPage()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    rlimit limit{};
    return ::geteuid() == 0 || (::getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur >= 64 * 1024);
#endif
}

// Where the bytes occur in this process's readable memory. They are given masked, every byte
// XORed with mask, so that the search holds no copy of what it looks for; the memory is read
// through /proc/self/mem into a buffer of its own, which is skipped and wiped after each piece.
inline std::vector<std::uintptr_t> placesInMemory(const std::vector<unsigned char>& masked, unsigned char mask)
{
    std::vector<std::uintptr_t> places;
    const std::size_t n = masked.size();
    constexpr std::size_t kPiece = 1 << 20;
    auto* buffer = static_cast<unsigned char*>(
        ::mmap(nullptr, kPiece + n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    std::ifstream maps("/proc/self/maps");
    if (buffer == MAP_FAILED || mem < 0 || n == 0)
        return places;
    const auto own = reinterpret_cast<std::uintptr_t>(buffer);
    for (std::string line; std::getline(maps, line);) {
        unsigned long long start = 0;
        unsigned long long end = 0;
        char dash = 0;
        std::string perms;
        std::istringstream head(line);
        if (!(head >> std::hex >> start >> dash >> end >> perms) || perms[0] != 'r' || start == own
            || line.find("[vvar]") != std::string::npos || line.find("[vsyscall]") != std::string::npos)
            continue;
        // Pieces overlap by the needle's length less one, so that no occurrence is cut in two.
        for (unsigned long long from = start; from < end; from += kPiece) {
            const std::size_t want = static_cast<std::size_t>(std::min<unsigned long long>(kPiece + n - 1, end - from));
            const ssize_t got = ::pread(mem, buffer, want, static_cast<off_t>(from));
            for (ssize_t i = 0; got > 0 && i + static_cast<ssize_t>(n) <= got; ++i) {
                std::size_t k = 0;
                while (k < n && (buffer[i + k] ^ mask) == masked[k])
                    ++k;
                if (k == n)
                    places.push_back(static_cast<std::uintptr_t>(from + i));
            }
            if (got > 0)
                ::explicit_bzero(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(mem);
    ::munmap(buffer, kPiece + n);
    return places;
}

// "<soft> <hard>" of the core file size limit the kernel shows for the process, such as "0 0" or
// "unlimited unlimited".
inline std::string coreLimitOf(long long pid)
{
    std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
    for (std::string line; std::getline(limits, line);) {
        if (line.rfind("Max core file size", 0) != 0)
            continue;
        std::istringstream values(line.substr(std::strlen("Max core file size")));
        std::string soft;
        std::string hard;
        values >> soft >> hard;
        return soft + ' ' + hard;
    }
    return "unreadable";
}

// Gives a process about to start (QProcess::setChildProcessModifier) the largest core files it may
// have, so that a test sees whether the process turned them off itself. False when there is
// nothing to turn off: this process may not allow core files at all.
inline bool mayAllowCoreFiles()
{
    rlimit allowed{};
    return ::getrlimit(RLIMIT_CORE, &allowed) == 0 && allowed.rlim_max != 0;
}
inline void allowCoreFiles()
{
    rlimit allowed{};
    if (::getrlimit(RLIMIT_CORE, &allowed) == 0) {
        allowed.rlim_cur = allowed.rlim_max;
        ::setrlimit(RLIMIT_CORE, &allowed);
    }
}

} // namespace korimo::testing
