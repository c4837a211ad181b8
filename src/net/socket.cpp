/*
 * Opens TCP connections for the HTTP client and waits on sockets within a time limit.
 * openConnection resolves the host, then tries each address on a non-blocking socket, handing
 * every socket to a SocketKeeper before connecting so that it can be closed from elsewhere. It
 * waits for each connect through waitFor, which polls in slices of kCheckEveryMs whenever a check
 * is given and runs the check between slices. OwnSocket is the keeper used when the caller passes
 * only an interrupt flag.
 */
#include "net/socket.h"

#include "net/http_error.h"
#include "net/url.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace korimo::net {

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the socket to itself: only the interrupt flag, when there is one, gives up on the connect.
class OwnSocket final : public SocketKeeper {
public:
    explicit OwnSocket(const std::atomic<bool>* interrupt) : interrupt_(interrupt) { }
    void keep(int fd) override { fd_ = fd; }
    void closeKept() override
    {
        // fd_ goes back to -1, so a repeated call closes nothing a second time.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    void checkAborted() const override
    {
        if (interrupt_ != nullptr && interrupt_->load())
            throw HttpError("Interrupted");
    }

private:
    const std::atomic<bool>* interrupt_;
    int fd_ = -1;
};

// How long one wait lasts when someone may give up on it meanwhile.
constexpr int kCheckEveryMs = 100;

} // namespace

std::string systemError(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

bool waitFor(int fd, short events, int timeoutMs, const std::function<void()>& check)
{
    pollfd p{fd, events, 0};
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // wait stays -1 (no end) when timeoutMs <= 0; otherwise it is the time left, never
        // negative. Example: with a 250 ms limit and a check, the polls last 100, 100 and then
        // about 50 ms, the check runs after each, and only the last, unsliced poll can return
        // false.
        int wait = -1;
        if (timeoutMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            wait = static_cast<int>(std::max<std::int64_t>(0, left.count()));
        }
        const bool sliced = check && (wait < 0 || wait > kCheckEveryMs);
        const int r = ::poll(&p, 1, sliced ? kCheckEveryMs : wait);
        if (r > 0)
            return true;
        // EINTR is not an error: the loop goes round and polls again for the time left.
        if (r < 0 && errno != EINTR)
            throw HttpError(systemError("poll", errno));
        if (check)
            check();
        // A sliced poll that ran out only means its slice ended; the loop goes on until an
        // unsliced poll times out.
        if (r == 0 && !sliced)
            return false;
    }
}

int openConnection(const Url& url, int timeoutMs, SocketKeeper& keeper)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string host = url.lookupHost();
    const std::string port = std::to_string(url.port);
    if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0)
        throw HttpError("Cannot resolve host " + host + ": " + ::gai_strerror(rc));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);

    // One time limit for the whole connect, whatever the number of addresses tried.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Closes the kept socket before the timeout error is thrown, so a timed-out attempt leaves no
    // open descriptor behind.
    const auto timedOut = [&] {
        keeper.closeKept();
        return HttpError("Connect to " + url.hostHeader() + " timed out");
    };
    std::string lastError = "no address";
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = systemError("socket", errno);
            continue;
        }
        // Kept before connect, so the keeper can close it while the wait below runs.
        keeper.keep(fd);
        int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            int left = 0;
            if (timeoutMs > 0) {
                left = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
                // The shared deadline may already be spent by earlier addresses; this address then
                // gets no wait at all.
                if (left <= 0)
                    throw timedOut();
            }
            bool connected = false;
            try {
                connected = waitFor(fd, POLLOUT, timeoutMs > 0 ? left : 0, [&keeper] { keeper.checkAborted(); });
            } catch (...) {
                keeper.closeKept();
                throw;
            }
            if (!connected)
                throw timedOut();
            // Writable after a non-blocking connect means the attempt finished, not that it
            // succeeded; SO_ERROR holds its result, and it goes into errno so the failure text
            // below names the real reason.
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
            rc = error == 0 ? 0 : -1;
            errno = error;
        }
        if (rc == 0) {
            keeper.checkAborted();
            return fd;
        }
        lastError = systemError("connect", errno);
        keeper.closeKept();
        keeper.checkAborted();
    }
    // lastError is the reason from the last address tried, or "no address" when the list was
    // empty.
    throw HttpError("Cannot connect to " + url.hostHeader() + ": " + lastError);
}

int openConnection(const Url& url, int timeoutMs, const std::atomic<bool>* interrupt)
{
    OwnSocket socket(interrupt);
    return openConnection(url, timeoutMs, socket);
}

} // namespace korimo::net
