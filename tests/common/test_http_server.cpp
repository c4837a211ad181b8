/*
 * One background thread accepts loopback connections one at a time. It reads each connection up to
 * the blank line ending the request head, stores the parsed Request under the mutex and calls the
 * handler with a Connection for that socket. Every blocking wait also polls the wake pipe, which
 * the destructor writes to so the thread can end.
 */
#include "test_http_server.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <stdexcept>

namespace korimo::testing {
namespace {

// Upper bound for anything the server waits for, so that a broken client fails a test instead of
// hanging it.
constexpr int kGiveUpMs = 20000;

int listenOnLoopback(std::uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname reads back below.
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// Waits until fd is readable; false when the server is stopping or the time ran out. The wake
// pipe ends every wait at once, so a stopping server never waits for a timer.
bool readable(int fd, int wakeFd, int timeoutMs = kGiveUpMs)
{
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        const int r = ::poll(p, 2, timeoutMs);
        if (r < 0 && errno == EINTR)
            continue;
        // The wake pipe is never drained, so once the destructor writes to it every later call
        // returns false at once. A timeout of -1 waits without limit.
        return r > 0 && p[1].revents == 0;
    }
}

} // namespace

QByteArray TestHttpServer::Request::header(const QByteArray& name) const
{
    const QList<QByteArray> lines = head.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

bool TestHttpServer::Connection::send(const char* data, qsizetype size)
{
    qsizetype sent = 0;
    while (sent < size) {
        if (stopping_)
            return false;
        // MSG_NOSIGNAL makes a closed peer fail the send with an error instead of raising SIGPIPE
        // in the test process.
        const ssize_t n = ::send(fd_, data + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

std::int64_t TestHttpServer::Connection::trickle()
{
    const QByteArray block(1024, 'x');
    std::int64_t total = 0;
    // Sends 1024 bytes every 2 ms, at most about half a megabyte a second; a block that fails to
    // send is not counted.
    while (!stopping_ && send(block)) {
        total += block.size();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return total;
}

void TestHttpServer::Connection::waitFor(const std::atomic<bool>& flag)
{
    while (!flag && !stopping_)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool TestHttpServer::Connection::waitForClientClose()
{
    char buffer[4096];
    while (readable(fd_, wake_fd_)) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // recv returning 0 is the client's orderly close, and any error but EINTR also counts as
        // gone. Data the client still sends is read and dropped.
        if (n == 0 || (n < 0 && errno != EINTR))
            return true;
    }
    return false;
}

TestHttpServer::TestHttpServer(Handler handler) : handler_(std::move(handler))
{
    listen_fd_ = listenOnLoopback(port_);
    if (::pipe2(wake_pipe_, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    thread_ = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer()
{
    // The stop flag is set before the wake byte, so a looping handler sees it. The descriptors are
    // closed only after join, when the thread can no longer poll them.
    stopping_ = true;
    const char stop = 's';
    [[maybe_unused]] const auto written = ::write(wake_pipe_[1], &stop, 1);
    thread_.join();
    ::close(listen_fd_);
    ::close(wake_pipe_[0]);
    ::close(wake_pipe_[1]);
}

QByteArray TestHttpServer::host() const
{
    return "127.0.0.1:" + QByteArray::number(port_);
}

std::vector<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> TestHttpServer::requestTexts() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const Request& request : requests_)
        texts.push_back(request.text.toStdString());
    return texts;
}

int TestHttpServer::requestCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(requests_.size());
}

QByteArray TestHttpServer::answer(int status, const QByteArray& body, const QByteArray& extraHeaders)
{
    // extraHeaders go just before the blank line and need their own \r\n each. answer(200, "ok")
    // gives HTTP/1.1 200 Status, Content-Length: 2, a blank line and ok.
    return "HTTP/1.1 " + QByteArray::number(status) + " Status\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n" + extraHeaders + "\r\n" + body;
}

std::string TestHttpServer::answerWithReason(int status, const std::string& reason, const std::string& body,
                                             const std::string& extraHeaders)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" + extraHeaders
        + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::uint16_t TestHttpServer::closedPort()
{
    std::uint16_t port = 0;
    ::close(listenOnLoopback(port));
    return port;
}

void TestHttpServer::serve()
{
    // index grows on every pass, including failed accepts and connections that never send a full
    // head, so a probe followed by a request gives the request index 1.
    for (int index = 0;; ++index) {
        if (!readable(listen_fd_, wake_pipe_[0], -1))
            return;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        QByteArray text;
        char buffer[4096];
        while (!text.contains("\r\n\r\n") && readable(fd, wake_pipe_[0])) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            text.append(buffer, n);
        }
        // A connection that never sent a whole request head (a reachability probe) is not a
        // request.
        if (text.contains("\r\n\r\n")) {
            Request request;
            request.text = text;
            request.index = index;
            // head keeps the request line and the header lines, ending with the last header's \r\n
            // but not the blank line. path is the second space-separated word of the request line,
            // so GET /x HTTP/1.1 gives /x.
            request.head = text.left(text.indexOf("\r\n\r\n") + 2);
            const QList<QByteArray> parts = request.head.left(request.head.indexOf("\r\n")).split(' ');
            request.path = parts.size() >= 2 ? parts[1] : QByteArray();
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            Connection connection(fd, wake_pipe_[0], stopping_);
            handler_(request, connection);
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

} // namespace korimo::testing
