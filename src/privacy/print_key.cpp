#include "privacy/print_key.h"

#include "core/secret.h"
#include "core/secure_memory.h"
#include "data/connection.h"
#include "data/database_key.h"

#include <cerrno>
#include <cstring>
#include <exception>

#include <termios.h>
#include <unistd.h>

namespace korimo::privacy {
namespace {

// The longest passphrase read; the rest of a longer line is not part of it.
constexpr std::size_t kLongest = 4096;

// A terminal's echo off while the passphrase is typed, and on again afterwards whatever happens.
class NoEcho {
public:
    explicit NoEcho(int fd) : fd_(fd)
    {
        if (::isatty(fd_) == 0 || ::tcgetattr(fd_, &before_) != 0)
            return;
        termios quiet = before_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        active_ = ::tcsetattr(fd_, TCSAFLUSH, &quiet) == 0;
    }
    ~NoEcho()
    {
        if (active_)
            ::tcsetattr(fd_, TCSAFLUSH, &before_);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

private:
    int fd_;
    termios before_{};
    bool active_ = false;
};

// One line from in, byte by byte into a secret's pages: no buffer of the C library ever holds it.
Secret readLine(int in)
{
    SecureBytes line(kLongest);
    std::size_t size = 0;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(in, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || c == '\n')
            break;
        if (size < kLongest)
            line.data()[size++] = static_cast<unsigned char>(c);
        c = 0;
    }
    if (size > 0 && line.data()[size - 1] == '\r')
        --size;
    Secret passphrase = Secret::ofSize(static_cast<qsizetype>(size));
    std::memcpy(passphrase.data(), line.data(), size);
    return passphrase;
}

} // namespace

int printKey(const QString& file, int in, std::FILE* out, std::FILE* err)
{
    std::fprintf(err, "请输入 %s 的密码：", file.toUtf8().constData());
    std::fflush(err);
    Secret passphrase;
    {
        const NoEcho hidden(in);
        passphrase = readLine(in);
    }
    if (::isatty(in) == 0)
        std::fputc('\n', err);
    try {
        for (const KeyDerivation how : kKeyDerivations) {
            const DatabaseKey key = DatabaseKey::forFile(file, passphrase, how);
            try {
                checkFileKey(file, key);
            } catch (const KeyRefused&) {
                continue;
            }
            const Secret form = key.rawKeyForm();
            std::fwrite(form.data(), 1, static_cast<std::size_t>(form.size()), out);
            std::fputc('\n', out);
            std::fflush(out);
            return 0;
        }
        std::fprintf(err, "密码不正确，或者这个文件没有设置密码。\n");
    } catch (const std::exception& e) {
        std::fprintf(err, "无法读取这个文件：%s\n", e.what());
    }
    return 1;
}

} // namespace korimo::privacy
