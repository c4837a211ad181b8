/*
 * Runs HTTP GET requests, one connection per request, following redirects up to a fixed count and
 * keeping cookies from one request to the next. run() loops over exchange(). exchange() connects,
 * sends the fixed request bytes and installs callbacks on a ResponseParser: judgeHead decides the
 * outcome from the head, and followBodies routes body bytes to the sink and the progress events.
 * readAnswer then feeds the parser from the socket, and conclude turns the outcome into a return,
 * a redirect or an HttpError. disconnect() shares the socket descriptor under socket_mutex_, and
 * aborted_ or the interrupt flag is checked after each wait and parser event, so another thread
 * can end a request.
 */
#include "net/http_client.h"

#include "net/response_parser.h"
#include "net/socket.h"
#include "net/url.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korimo::net {

namespace {

using Clock = std::chrono::steady_clock;

// Lowers only ASCII A-Z, byte by byte, so host comparisons for cookies do not depend on the
// locale; other bytes pass unchanged.
std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Strips only spaces and tabs from both ends; an all-blank view becomes empty.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Loops because write() may take fewer bytes than asked: 100 bytes with 60 written leaves 40 for
// the next call. EINTR retries and any other error throws, so the sink either writes the whole
// block or ends the request.
void writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw HttpError(systemError("Cannot write the file", errno));
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// One connector for the whole process, made on first use; while it is empty, connectTo falls back
// to openConnection.
Connector& installedConnector()
{
    static Connector connector;
    return connector;
}

} // namespace

// Passing an empty Connector restores the default connection path for every client.
void setConnector(Connector connector)
{
    installedConnector() = std::move(connector);
}

HttpClient::HttpClient() = default;

// closeSocket() ignores an already closed socket (-1), so destroying a client after a finished
// get() does nothing more.
HttpClient::~HttpClient()
{
    closeSocket();
}

void HttpClient::setFollowRedirects(bool on)
{
    follow_redirects_ = on;
}

bool HttpClient::followRedirects() const
{
    return follow_redirects_;
}

void HttpClient::setReferer(const QByteArray& referer)
{
    referer_ = referer.toStdString();
}

QByteArray HttpClient::referer() const
{
    return QByteArray::fromStdString(referer_);
}

void HttpClient::setTimeouts(int connectMs, int idleReadMs)
{
    connect_timeout_ms_ = connectMs;
    idle_timeout_ms_ = idleReadMs;
}

void HttpClient::setAnswerTimeLimit(int ms)
{
    answer_time_limit_ms_ = ms;
}

void HttpClient::setBodyLimit(std::int64_t bytes)
{
    body_limit_ = bytes;
}

int HttpClient::lastStatus() const
{
    return last_status_;
}

// Only a successful answer's bytes reach the sink, so the result holds the final answer's body,
// never a redirect or error body.
QByteArray HttpClient::get(const QByteArray& url)
{
    QByteArray body;
    run(url, [&body](const char* data, std::size_t size) { body.append(data, static_cast<qsizetype>(size)); });
    return body;
}

// Body bytes are written as they arrive; a write error throws out of the parser callback and ends
// the request.
void HttpClient::get(const QByteArray& url, int fd)
{
    run(url, [fd](const char* data, std::size_t size) { writeAll(fd, data, size); });
}

// Sets aborted_ first, then shuts the socket down instead of closing it, so a thread blocked
// waiting on it wakes up while the descriptor stays owned until closeSocket(). The lock keeps the
// descriptor from being closed between the test and shutdown().
void HttpClient::disconnect()
{
    std::lock_guard lock(socket_mutex_);
    aborted_ = true;
    if (socket_ >= 0)
        ::shutdown(socket_, SHUT_RDWR);
}

// Called after every wait, receive and body event, so an abort from either source surfaces at the
// next step as "Disconnected".
void HttpClient::checkAborted() const
{
    if (aborted_ || (interrupt_ != nullptr && interrupt_->load()))
        throw HttpError("Disconnected");
}

std::function<void()> HttpClient::waitCheck() const
{
    // Without an interrupt flag a wait need not wake up early: disconnect() shuts the socket down,
    // which ends the wait by itself.
    if (interrupt_ == nullptr)
        return {};
    // Captures this, so the returned function is only valid while the client lives.
    return [this] { checkAborted(); };
}

// The lock keeps close() from racing with disconnect()'s shutdown() on the same descriptor;
// resetting to -1 makes a second call do nothing.
void HttpClient::closeSocket()
{
    std::lock_guard lock(socket_mutex_);
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

// Rejects a Referer with control characters (tab allowed) before connecting, since it would end up
// inside a header line. It then runs up to kMaxRequests exchanges: with 15, the first request and
// 14 followed redirects are allowed, and a 15th redirect throws when request 16 begins.
void HttpClient::run(const QByteArray& url, const Sink& sink)
{
    aborted_ = false;
    last_status_ = 0;
    for (char c : referer_) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && c != '\t') || b == 0x7f)
            throw HttpError("Invalid Referer: control character");
    }
    Url current = parseUrl(url.toStdString());
    for (int request = 1;; ++request) {
        if (request > kMaxRequests)
            throw HttpError("Too many redirects: more than " + std::to_string(kMaxRequests) + " requests");
        std::string location;
        bool redirect = false;
        // true means success with the body already in the sink; a redirect returns false with
        // location set; failures throw out of exchange.
        if (exchange(current, sink, location, redirect))
            return;
        // The Location value is resolved against the URL that returned it, so relative targets
        // work.
        current = parseUrl(resolveReference(current, location));
    }
}

// Header lines come in a fixed order. Referer and Cookie appear only when non-empty, and the
// cookie lookup uses the lower-cased host so it matches the stored domains. The final empty line
// ends the head; no body is sent.
std::string HttpClient::requestBytes(const Url& url) const
{
    std::string request = "GET " + url.target + " HTTP/1.1\r\n";
    request += "Content-Type: text/html\r\n";
    request += "Host: " + url.hostHeader() + "\r\n";
    request += "Accept: text/html, */*\r\n";
    if (!referer_.empty())
        request += "Referer: " + referer_ + "\r\n";
    request += "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";
    if (const auto cookies = cookieHeader(lowerAscii(url.lookupHost())); !cookies.empty())
        request += "Cookie: " + cookies + "\r\n";
    request += "\r\n";
    return request;
}

int HttpClient::connectTo(const Url& url)
{
    // An installed connector takes precedence; its descriptor is stored under the mutex so
    // disconnect() can shut it down.
    if (const Connector& connector = installedConnector()) {
        const int fd = connector(url);
        std::lock_guard lock(socket_mutex_);
        socket_ = fd;
        return fd;
    }
    // The socket is kept where disconnect() can shut it down while the connect waits.
    class ClientSocket final : public SocketKeeper {
    public:
        explicit ClientSocket(HttpClient& client) : client_(client) { }
        void keep(int fd) override
        {
            std::lock_guard lock(client_.socket_mutex_);
            client_.socket_ = fd;
        }
        void closeKept() override { client_.closeSocket(); }
        void checkAborted() const override { client_.checkAborted(); }

    private:
        HttpClient& client_;
    } keeper(*this);
    // The keeper stores the descriptor as soon as it exists and lets openConnection check for an
    // abort while the connect waits.
    return openConnection(url, connect_timeout_ms_, keeper);
}

// The time limits of one answer: each wait takes the shorter of the limit on one read and the
// time left for the whole answer.
class HttpClient::AnswerClock {
public:
    // The deadline starts when the clock is made, which exchange does after connecting, so connect
    // time is not counted against the answer limit.
    AnswerClock(const Url& url, int answerLimitMs, int idleMs)
        : host_(url.hostHeader()), answer_limit_ms_(answerLimitMs), idle_ms_(idleMs),
          deadline_(Clock::now() + std::chrono::milliseconds(answerLimitMs))
    {
    }

    // The limit of the next wait; throws once the time for the answer is up.
    int nextWait() const
    {
        if (answer_limit_ms_ <= 0)
            return idle_ms_;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
        if (left <= 0)
            throw HttpError("No complete answer from " + host_ + " in time");
        // With idle 30000 and 12000 ms left, the wait is 12000; with idle <= 0, only the time left
        // bounds it.
        return idle_ms_ > 0 ? static_cast<int>(std::min<std::int64_t>(left, idle_ms_)) : static_cast<int>(left);
    }

private:
    std::string host_;
    int answer_limit_ms_;
    int idle_ms_;
    Clock::time_point deadline_;
};

// What one exchange has learnt of its answer so far.
struct HttpClient::Answer {
    enum class Outcome { Success, Redirect, Failure };
    Outcome outcome = Outcome::Failure; // decided by the head
    std::string failure;                // the message of a failure
    std::string location;               // where a followed redirect goes
    std::int64_t received = 0;          // bytes of the body being read
    std::int64_t kept = 0;              // body bytes handed to the sink
};

// Closer calls closeSocket() on every exit, including errors thrown from parser callbacks. The
// callbacks are installed before any byte is read, because the parser raises them while it is
// being fed.
bool HttpClient::exchange(const Url& url, const Sink& sink, std::string& location, bool& redirect)
{
    struct Closer {
        HttpClient* client;
        ~Closer() { client->closeSocket(); }
    } closer{this};
    const int fd = connectTo(url);
    const AnswerClock clock(url, answer_time_limit_ms_, idle_timeout_ms_);
    // The same clock bounds both sending the request and reading the answer.
    sendRequest(fd, requestBytes(url), clock);

    Answer answer;
    ResponseParser parser;
    judgeHead(parser, url, answer);
    followBodies(parser, url, sink, answer);
    readAnswer(fd, parser, url, clock);
    return conclude(answer, location, redirect);
}

void HttpClient::sendRequest(int fd, const std::string& request, const AnswerClock& clock)
{
    std::size_t sent = 0;
    while (sent < request.size()) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; the failure comes back as errno
        // instead.
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n >= 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Checking for an abort first makes a send that failed because disconnect() shut the
            // socket report "Disconnected" instead of a system error.
            checkAborted();
            throw HttpError(systemError("Cannot send the request", errno));
        }
        // A full non-blocking socket gives EAGAIN; the loop waits for room within the clock's
        // limit, then tries again.
        if (!waitFor(fd, POLLOUT, clock.nextWait(), waitCheck()))
            throw HttpError("Sending the request timed out");
    }
}

// The status and headers decide: a success keeps its body, a redirect is followed when allowed,
// anything else fails once its body was read. Cookies are taken from every answer.
void HttpClient::judgeHead(ResponseParser& parser, const Url& url, Answer& answer)
{
    using Outcome = Answer::Outcome;
    // The parser skips interim heads, so this runs once, for the final head, and last_status_
    // holds the final status. A Location header alone asks for a redirect, even on a 2xx. A 302
    // with Location and following on becomes Redirect; a 200 with Location and following off
    // fails. Any other outcome keeps the default Failure.
    parser.onHead = [this, &parser, &url, &answer] {
        last_status_ = parser.status();
        storeCookies(url, parser);
        const int status = parser.status();
        const auto target = parser.header("Location");
        const bool wantsRedirect = (status >= 300 && status < 400 && status != 304) || target;
        if (wantsRedirect && follow_redirects_ && target) {
            answer.outcome = Outcome::Redirect;
            answer.location = *target;
        } else if (wantsRedirect) {
            answer.failure = "HTTP " + std::to_string(status) + " " + parser.reason()
                + (follow_redirects_ ? " without a Location" : " (redirects are not followed)");
        } else if (status >= 200 && status < 300) {
            answer.outcome = Outcome::Success;
        } else {
            answer.failure = "HTTP " + std::to_string(status) + " " + parser.reason();
        }
    };
}

// Every body is read with its events, also those of redirects and errors, so that the progress
// display follows everything the connection carries; only a success keeps its bytes, within the
// body limit.
void HttpClient::followBodies(ResponseParser& parser, const Url& url, const Sink& sink, Answer& answer)
{
    using Outcome = Answer::Outcome;
    const auto tooLarge = [this, host = url.hostHeader()] {
        return HttpError("The answer from " + host + " is larger than " + std::to_string(body_limit_) + " bytes");
    };
    // Runs for each body and for each chunk, so received restarts at 0 per chunk. Only a success
    // checks the announced size: with limit 1000, Content-Length 5000 fails before any body byte
    // is read. An announced 0 (read until close) never trips this check.
    parser.onBodyBegin = [this, &answer, tooLarge](std::int64_t announced) {
        answer.received = 0;
        if (answer.outcome == Outcome::Success && body_limit_ > 0 && announced > body_limit_)
            throw tooLarge();
        if (onWorkBegin)
            onWorkBegin(announced);
        checkAborted();
    };
    parser.onBodyData = [this, &answer, &sink, tooLarge](const char* data, std::size_t size) {
        if (answer.outcome == Outcome::Success) {
            // kept adds up across all chunks and is checked before the sink runs. With limit 1000,
            // kept at 900 and a 200-byte piece, kept becomes 1100 and the request throws, so the
            // sink never gets more than the limit.
            answer.kept += static_cast<std::int64_t>(size);
            if (body_limit_ > 0 && answer.kept > body_limit_)
                throw tooLarge();
            sink(data, size);
        }
        // received counts every body, success or not, for the progress events.
        answer.received += static_cast<std::int64_t>(size);
        if (onWork)
            onWork(answer.received);
        checkAborted();
    };
    parser.onBodyEnd = [this] {
        if (onWorkEnd)
            onWorkEnd();
        checkAborted();
    };
}

// Each turn waits for readable data within the clock's limit, then reads at most kBlockSize bytes.
// End of file (0) goes to finish(), which either ends a read-until-close body or throws. Checking
// for an abort after recv turns a read woken by disconnect() into "Disconnected" instead of
// "Connection lost".
void HttpClient::readAnswer(int fd, ResponseParser& parser, const Url& url, const AnswerClock& clock)
{
    char buffer[kBlockSize];
    while (!parser.complete()) {
        if (!waitFor(fd, POLLIN, clock.nextWait(), waitCheck())) {
            checkAborted();
            throw HttpError("No answer from " + url.hostHeader() + " in time");
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        checkAborted();
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            throw HttpError(systemError("Connection lost", errno));
        }
        if (n == 0)
            parser.finish();
        else
            parser.feed(buffer, static_cast<std::size_t>(n));
    }
    // Catches an abort that arrived while the last block was being parsed.
    checkAborted();
}

// This runs only after the whole answer was read, so error and redirect bodies still raise their
// progress events before the failure is thrown.
bool HttpClient::conclude(const Answer& answer, std::string& location, bool& redirect)
{
    switch (answer.outcome) {
    case Answer::Outcome::Success: return true;
    case Answer::Outcome::Redirect:
        location = answer.location;
        redirect = true;
        return false;
    case Answer::Outcome::Failure: break;
    }
    throw HttpError(answer.failure);
}

// Cookies are kept by name and domain for the client's life. Path and expiry dates are not
// looked at: the client lives for one download at most; an answer can still remove a cookie with
// Max-Age=0.
void HttpClient::storeCookies(const Url& url, const ResponseParser& parser)
{
    const std::string host = lowerAscii(url.lookupHost());
    for (const auto& line : parser.headerValues("Set-Cookie")) {
        std::string_view rest = line;
        // The first ';' ends the name=value pair and the rest holds the attributes; a pair without
        // '=' skips the whole line.
        const auto semicolon = rest.find(';');
        const std::string_view pair = rest.substr(0, semicolon);
        rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        Cookie cookie;
        cookie.name = std::string(trimmed(pair.substr(0, equals)));
        cookie.value = std::string(trimmed(pair.substr(equals + 1)));
        // A control character would be sent back inside the next request's header lines.
        const auto control = [](unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7f; };
        if (cookie.name.empty() || std::any_of(cookie.name.begin(), cookie.name.end(), control)
            || std::any_of(cookie.value.begin(), cookie.value.end(), control))
            continue;
        // By default the cookie belongs to the request host and stays host-only, so it is sent
        // back only to that exact host.
        cookie.domain = host;
        bool remove = false;
        bool foreign = false;
        while (!rest.empty()) {
            const auto next = rest.find(';');
            const std::string_view attribute = trimmed(rest.substr(0, next));
            rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
            const auto eq = attribute.find('=');
            const std::string name = lowerAscii(std::string(trimmed(attribute.substr(0, eq))));
            const std::string_view value = eq == std::string_view::npos ? std::string_view()
                                                                        : trimmed(attribute.substr(eq + 1));
            if (name == "max-age") {
                const std::string text(value);
                // Max-Age of 0, 00 or any negative value removes the cookie; any other value is
                // ignored, since expiry is not kept.
                remove = !text.empty() && (text[0] == '-' || text.find_first_not_of('0') == std::string::npos);
            } else if (name == "domain" && !value.empty()) {
                // A leading dot is dropped. For host a.b.example.org, Domain=.Example.org widens
                // the cookie to example.org, while Domain=ample.org is foreign because
                // ".ample.org" is not a suffix of the host.
                std::string domain = lowerAscii(std::string(value));
                if (domain.front() == '.')
                    domain.erase(0, 1);
                // A server may widen a cookie to its own parent domain, never to another one.
                if (host == domain || (host.size() > domain.size() && host.ends_with("." + domain))) {
                    cookie.domain = domain;
                    cookie.hostOnly = false;
                } else {
                    foreign = true;
                }
            }
        }
        // A cookie that names another domain is dropped entirely; it is not stored under the host
        // instead.
        if (foreign)
            continue;
        // Name and domain together identify a cookie. A match is replaced, or erased when the
        // answer removes it; removing an unknown cookie does nothing.
        const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& c) {
            return c.name == cookie.name && c.domain == cookie.domain;
        });
        if (remove) {
            if (same != cookies_.end())
                cookies_.erase(same);
        } else if (same != cookies_.end()) {
            *same = cookie;
        } else {
            cookies_.push_back(cookie);
        }
    }
}

std::string HttpClient::cookieHeader(const std::string& host) const
{
    std::string header;
    for (const auto& c : cookies_) {
        const bool matches = c.hostOnly ? host == c.domain : host == c.domain || host.ends_with("." + c.domain);
        if (!matches)
            continue;
        if (!header.empty())
            header += "; ";
        header += c.name + "=" + c.value;
    }
    return header;
}

QByteArray HttpClient::cookieHeaderFor(const QByteArray& url) const
{
    // Only the host is used; cookies do not depend on the path.
    return QByteArray::fromStdString(cookieHeader(lowerAscii(parseUrl(url.toStdString()).lookupHost())));
}

} // namespace korimo::net
