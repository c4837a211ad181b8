#pragma once

#include <cstddef>

namespace korimo {

// Memory for a secret (a passphrase, a key): pages of its own, locked in memory where the system
// allows (so that they never go to swap; beyond the user's limit of locked memory the system
// refuses, and the pages are then only kept out of core files), left out of every core file, not
// passed on to a child process, and zeroed before they go back.
class SecureBytes {
public:
    // Zeroed bytes; throws std::bad_alloc when no pages can be had.
    explicit SecureBytes(std::size_t size);
    ~SecureBytes();
    SecureBytes(const SecureBytes&) = delete;
    SecureBytes& operator=(const SecureBytes&) = delete;

    unsigned char* data() { return static_cast<unsigned char*>(pages_); }
    const unsigned char* data() const { return static_cast<const unsigned char*>(pages_); }
    std::size_t size() const { return size_; }
    // Whether the system locked the pages in memory.
    bool isLocked() const { return locked_; }

private:
    void* pages_ = nullptr;
    std::size_t mapped_ = 0;
    std::size_t size_ = 0;
    bool locked_ = false;
};

// The first step of main() in every program of ours that holds a key: no core file is written
// for the process, whatever the user's settings (nor can it turn them back on), and no other
// process of the same user may dump it or read its memory (through ptrace or /proc/<pid>/mem), as
// password managers do. A program it starts gets its own memory, dumpable again, and no core files.
void protectProcessMemory();

} // namespace korimo
