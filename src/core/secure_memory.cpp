#include "core/secure_memory.h"

#include <cstring>
#include <new>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace korimo {

SecureBytes::SecureBytes(std::size_t size) : size_(size)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    mapped_ = ((size == 0 ? 1 : size) + page - 1) / page * page;
    pages_ = ::mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages_ == MAP_FAILED) {
        pages_ = nullptr;
        throw std::bad_alloc();
    }
    // Best effort each: a kernel or a limit that refuses one leaves the others in force.
    ::madvise(pages_, mapped_, MADV_DONTDUMP);
    // A child between fork and exec sees zeros here, not the parent's secret.
    ::madvise(pages_, mapped_, MADV_WIPEONFORK);
    locked_ = ::mlock(pages_, mapped_) == 0;
}

SecureBytes::~SecureBytes()
{
    ::explicit_bzero(pages_, mapped_);
    if (locked_)
        ::munlock(pages_, mapped_);
    ::munmap(pages_, mapped_);
}

void protectProcessMemory()
{
    // Not dumpable first: from the moment the core limit reads 0, nobody else may read us either.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

} // namespace korimo
