#pragma once

#include "net/http_error.h"

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace korimo::net {

class ResponseParser;
struct Url;

// Opens the connection for one request: a connected, non-blocking socket, or throws HttpError.
using Connector = std::function<int(const Url& url)>;
// Every client opens its connections through this one when it is set; the default resolves the
// host and connects within the client's time limit. For the fuzzer, which answers as a server
// would without any network.
void setConnector(Connector connector);

// A small HTTP/1.1 client for the update service: plain http:// URLs, GET only, one connection per
// request. The request bytes are fixed (header order included) because the service is matched
// against them; progress is reported per body so that a download window can follow every answer,
// redirects included.
class HttpClient {
public:
    // The largest block of body bytes taken between two work events.
    static constexpr std::size_t kBlockSize = 32768;
    // Requests allowed for one get(), the first one and every redirect included.
    static constexpr int kMaxRequests = 15;

    HttpClient(); // HTTP/1.1, redirects not followed, limit 15 requests per attempt
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void setFollowRedirects(bool on);
    bool followRedirects() const;
    void setReferer(const QByteArray& referer); // "Referer" of the next request(s); empty: no header
    QByteArray referer() const;
    void setTimeouts(int connectMs, int idleReadMs); // defaults 10000 and 30000; <= 0: no limit
    // Time for a whole answer, from the connection made to its last byte, however slowly the
    // bytes come; <= 0 (the default): only the limit on each read applies.
    void setAnswerTimeLimit(int ms);
    // Most body bytes a successful answer may bring; a larger one, announced or arriving, fails
    // the request before more is read. <= 0 (the default): no limit.
    void setBodyLimit(std::int64_t bytes);

    // Progress events, raised on the thread running get(): work-begin(announced bytes; 0 when the
    // body runs until close; for chunked bodies each chunk's size), work(bytes of this body/chunk
    // so far, after each block of at most 32768 bytes), work-end. Raised for every body read,
    // also those of redirect and error answers; none for an empty Content-Length 0 body.
    std::function<void(std::int64_t)> onWorkBegin;
    std::function<void(std::int64_t)> onWork;
    std::function<void()> onWorkEnd;

    QByteArray get(const QByteArray& url);   // whole body, or throws HttpError
    void get(const QByteArray& url, int fd); // writes the body to an open fd at its position, or throws
    // Ends the running get() as a failure. Meant for a progress event; also safe from another
    // thread, where it wakes a get() waiting for bytes.
    void disconnect();
    // A flag that, once set (from any thread, or from a signal handler), ends the running get()
    // as a failure within a tenth of a second, as disconnect() would; nullptr for none.
    void setInterrupt(const std::atomic<bool>* flag) { interrupt_ = flag; }
    int lastStatus() const; // status of the last final answer received; 0 before any

    // Cookies set by earlier answers, as sent in the "Cookie" header ("a=1; b=2"), for the host
    // of the given URL. Empty when there are none.
    QByteArray cookieHeaderFor(const QByteArray& url) const;

private:
    struct Cookie {
        std::string name;
        std::string value;
        std::string domain;   // lower case
        bool hostOnly = true; // only for exactly this host, no sub-domains
    };
    using Sink = std::function<void(const char*, std::size_t)>;

    class AnswerClock;
    struct Answer;

    void run(const QByteArray& url, const Sink& sink);
    // One request on its own connection. Returns true when the answer is a success (its body went
    // to the sink); sets location when the answer asks to go elsewhere.
    bool exchange(const Url& url, const Sink& sink, std::string& location, bool& redirect);
    // The steps of an exchange, in their order.
    std::string requestBytes(const Url& url) const;
    void sendRequest(int fd, const std::string& request, const AnswerClock& clock);
    void judgeHead(ResponseParser& parser, const Url& url, Answer& answer);
    void followBodies(ResponseParser& parser, const Url& url, const Sink& sink, Answer& answer);
    void readAnswer(int fd, ResponseParser& parser, const Url& url, const AnswerClock& clock);
    static bool conclude(const Answer& answer, std::string& location, bool& redirect);
    void storeCookies(const Url& url, const ResponseParser& parser);
    std::string cookieHeader(const std::string& host) const;
    int connectTo(const Url& url);
    void closeSocket();
    void checkAborted() const;
    // What a wait for the socket checks between its slices.
    std::function<void()> waitCheck() const;

    bool follow_redirects_ = false;
    std::string referer_;
    int connect_timeout_ms_ = 10000;
    int idle_timeout_ms_ = 30000;
    int answer_time_limit_ms_ = 0;
    std::int64_t body_limit_ = 0;
    int last_status_ = 0;
    std::vector<Cookie> cookies_;

    mutable std::mutex socket_mutex_;
    int socket_ = -1;
    std::atomic<bool> aborted_{false};
    const std::atomic<bool>* interrupt_ = nullptr;
};

} // namespace korimo::net
