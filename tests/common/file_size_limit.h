#pragma once

namespace korimo::testing {

// While it lives, no file of the process may grow past `bytes`: a write beyond fails as on a
// full disk, whoever writes (the database engine included).
class FileSizeLimit {
public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long previous_soft_ = 0;
    void (*previous_handler_)(int) = nullptr;
};

} // namespace korimo::testing
