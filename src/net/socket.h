#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace korimo::net {

struct Url;

// Waits until the socket is ready for the events (POLLIN, POLLOUT); false when the time ran out.
// A limit <= 0 waits without end. Throws HttpError when the wait itself fails. With a check, the
// wait calls it every tenth of a second, so that it can end the wait by throwing.
bool waitFor(int fd, short events, int timeoutMs, const std::function<void()>& check = {});

// "what: the system's text for error", for an HttpError.
std::string systemError(const char* what, int error);

// Where the socket being connected is kept while the connect waits. HttpClient keeps it where
// disconnect() can reach it from another thread, and gives up once that happened.
class SocketKeeper {
public:
    virtual void keep(int fd) = 0;
    // Closes the kept socket: its address failed, the time ran out or the connect gave up.
    virtual void closeKept() = 0;
    // Throws HttpError once the one waiting has given up.
    virtual void checkAborted() const = 0;
    virtual ~SocketKeeper() = default;
};

// A connected, non-blocking socket to the URL's host and port. Every address the name resolves to
// is tried in turn, all of them within one time limit (timeoutMs <= 0: no limit). Throws HttpError
// when the name does not resolve, no address answers or the time runs out; the caller owns the
// socket it returns.
int openConnection(const Url& url, int timeoutMs, SocketKeeper& keeper);
// The same on a socket of its own; once *interrupt is set (when given), the connect gives up
// within a tenth of a second.
int openConnection(const Url& url, int timeoutMs, const std::atomic<bool>* interrupt = nullptr);

} // namespace korimo::net
