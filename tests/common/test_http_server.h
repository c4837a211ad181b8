#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korimo::testing {

// A tiny HTTP server on 127.0.0.1 and an ephemeral port, for the client and update tests: one
// thread, one connection at a time. Each connection is read up to the end of the request head,
// recorded, handed to the test's handler and closed when the handler returns.
class TestHttpServer {
public:
    struct Request {
        QByteArray path;                                 // the request target, as on the request line
        QByteArray head;                                 // the whole request head, request line included
        QByteArray text;                                 // every byte read from the connection
        int index = 0;                                   // 0 for the first connection of the server
        QByteArray header(const QByteArray& name) const; // value of one header line, or empty
        std::string target() const { return path.toStdString(); }
    };

    // The handler's side of one connection.
    class Connection {
    public:
        Connection(int fd, int wakeFd, const std::atomic<bool>& stopping)
            : fd_(fd), wake_fd_(wakeFd), stopping_(stopping)
        {
        }
        // False once the client has gone (or the server stops).
        bool send(const QByteArray& bytes) { return send(bytes.constData(), bytes.size()); }
        bool send(const std::string& bytes) { return send(bytes.data(), static_cast<qsizetype>(bytes.size())); }
        bool send(const char* text) { return send(QByteArray(text)); }
        // Sends filler bytes in small blocks until the client goes away or the server stops.
        // Returns the bytes sent.
        std::int64_t trickle();
        // Waits until flag is set (or the server stops).
        void waitFor(const std::atomic<bool>& flag);
        // Holds the connection open, sending nothing, until the client closes it (or the server
        // stops). False when the client was still there when the server gave up waiting (after
        // 20 s, a safety net) or stopped.
        bool waitForClientClose();
        bool stopping() const { return stopping_.load(); }

    private:
        bool send(const char* data, qsizetype size);

        int fd_;
        int wake_fd_;
        const std::atomic<bool>& stopping_;
    };

    using Handler = std::function<void(const Request&, Connection&)>;

    explicit TestHttpServer(Handler handler);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "127.0.0.1:<port>", as an update host.
    QByteArray host() const;
    QByteArray url(const QByteArray& path = "/") const { return "http://" + host() + path; }
    std::vector<Request> requests() const;
    // The bytes of each request as they came, for comparing with what the client should send.
    std::vector<std::string> requestTexts() const;
    int requestCount() const;

    // A complete answer with a Content-Length.
    static QByteArray answer(int status, const QByteArray& body, const QByteArray& extraHeaders = {});
    // The same with a reason phrase of the test's choice, the extra headers ahead of the length.
    static std::string answerWithReason(int status, const std::string& reason, const std::string& body,
                                        const std::string& extraHeaders = {});

    // A port on which nothing listens (bound once, then released).
    static std::uint16_t closedPort();

private:
    void serve();

    Handler handler_;
    int listen_fd_ = -1;
    int wake_pipe_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::thread thread_;
};

} // namespace korimo::testing
