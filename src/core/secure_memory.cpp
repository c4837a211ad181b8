#include "core/secure_memory.h"

#include <cstring>
#include <new>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace korimo {

namespace {

std::size_t mappedSize(std::size_t size)
{
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return ((size == 0 ? 1 : size) + page - 1) / page * page;
}

} // namespace

void* allocateSecretPages(std::size_t size, bool* locked)
{
    const std::size_t mapped = mappedSize(size);
    void* pages = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        return nullptr;
    // Best effort each: a kernel or a limit that refuses one leaves the others in force.
    ::madvise(pages, mapped, MADV_DONTDUMP);
    // A child between fork and exec sees zeros here, not the parent's secret.
    ::madvise(pages, mapped, MADV_WIPEONFORK);
    const bool isLocked = ::mlock(pages, mapped) == 0;
    if (locked != nullptr)
        *locked = isLocked;
    return pages;
}

void releaseSecretPages(void* pages, std::size_t size)
{
    if (pages == nullptr)
        return;
    const std::size_t mapped = mappedSize(size);
    ::explicit_bzero(pages, mapped);
    // Pages that were never locked are simply not unlocked.
    ::munlock(pages, mapped);
    ::munmap(pages, mapped);
}

SecureBytes::SecureBytes(std::size_t size) : size_(size)
{
    pages_ = allocateSecretPages(size, &locked_);
    if (pages_ == nullptr)
        throw std::bad_alloc();
}

SecureBytes::~SecureBytes()
{
    releaseSecretPages(pages_, size_);
}

void protectProcessMemory()
{
    // Not dumpable first: from the moment the core limit reads 0, nobody else may read us either.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

} // namespace korimo
