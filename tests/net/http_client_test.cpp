#include "net/http_client.h"

#include "test_http_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace korimo::net {
namespace {

using namespace std::string_literals;
using korimo::testing::TestHttpServer;
using Request = TestHttpServer::Request;
using Connection = TestHttpServer::Connection;

// The exact User-Agent header the request tests expect; it is the last fixed header line, so
// cookie checks anchor on it.
constexpr const char* kUserAgent = "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

// The progress events of a client, in the order raised.
struct EventLog {
    // Each entry is "begin N", "work N" or "end", where N is the count the client passed.
    std::vector<std::string> events;
    // The handlers capture this, so the log must outlive every get the client runs after
    // attaching.
    void attach(HttpClient& client)
    {
        client.onWorkBegin = [this](std::int64_t n) { events.push_back("begin " + std::to_string(n)); };
        client.onWork = [this](std::int64_t n) { events.push_back("work " + std::to_string(n)); };
        client.onWorkEnd = [this] { events.push_back("end"); };
    }
};

// The work counts raised between one begin and its end must grow by at most one block each time
// and finish at the announced size (when one was announced).
void expectWellFormedBodies(const std::vector<std::string>& events)
{
    // -1 means no body is open; any other value is the size announced by the open body's begin.
    std::int64_t announced = -1;
    std::int64_t last = 0;
    for (const auto& e : events) {
        if (e.starts_with("begin ")) {
            ASSERT_EQ(announced, -1) << "begin inside a body";
            announced = std::stoll(e.substr(6));
            last = 0;
        } else if (e.starts_with("work ")) {
            ASSERT_NE(announced, -1) << "work outside a body";
            const auto n = std::stoll(e.substr(5));
            EXPECT_GT(n, last);
            EXPECT_LE(n - last, static_cast<std::int64_t>(HttpClient::kBlockSize));
            last = n;
        } else {
            ASSERT_NE(announced, -1) << "end outside a body";
            // A begin of 0 announces no size (for example a body read until the connection
            // closes), so the final count is not checked against it.
            if (announced > 0) {
                EXPECT_EQ(last, announced);
            }
            announced = -1;
        }
    }
    // A trailing begin with no end means the client stopped raising events in the middle of a
    // body.
    EXPECT_EQ(announced, -1) << "body without end";
}

// Builds a body whose bytes do not repeat with a short period, so a dropped or duplicated block
// changes the result.
std::string pattern(std::size_t size)
{
    std::string s(size, '\0');
    // Example: i=0 gives 'a' and i=1 gives 'h'; i/251 adds 1 every 251 bytes, so i=251 gives
    // (1757+1)%26=16, which is 'q'.
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

std::string readFile(const std::string& path)
{
    std::string content;
    const int fd = ::open(path.c_str(), O_RDONLY);
    char buffer[8192];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return content;
}

// mkstemp replaces the XXXXXX in path in place, so path names the real file; the destructor closes
// it and removes it.
struct TempFile {
    std::string path = "/tmp/korimo-net-XXXXXX";
    int fd;
    TempFile() { fd = ::mkstemp(path.data()); }
    ~TempFile()
    {
        ::close(fd);
        ::unlink(path.c_str());
    }
};

TEST(HttpClientRequest, SendsExactRequestBytes)
{
    // requestLine and refererLine are the parts of the request that each case expects to change.
    struct Case {
        std::string target; // appended to http://127.0.0.1:port
        std::string referer;
        std::string requestLine;
        bool refererLine;
    };
    // The cases cover a plain path with a query, an empty target that becomes "/", a bare query
    // that gets a leading "/", and a fragment that is dropped. The referer is sent as given, even
    // a malformed one such as "http:/", and an empty referer leaves out the Referer line.
    const std::vector<Case> cases = {
        {"/korimo/Update.asp?Command=Version", "http://127.0.0.1/korimo",
         "GET /korimo/Update.asp?Command=Version HTTP/1.1\r\n", true},
        {"", "http:/", "GET / HTTP/1.1\r\n", true},
        {"?Command=Version", "x", "GET /?Command=Version HTTP/1.1\r\n", true},
        {"/Update.asp?Command=Download&Version=2.0#part", "",
         "GET /Update.asp?Command=Download&Version=2.0 HTTP/1.1\r\n", false},
    };
    for (const auto& c : cases) {
        // A new server for each case keeps requestCount at one, and the Host line needs that
        // server's port.
        TestHttpServer server(
            [](const Request&, Connection& s) { s.send(TestHttpServer::answerWithReason(200, "OK", "1")); });
        HttpClient client;
        client.setReferer(QByteArray::fromStdString(c.referer));
        EXPECT_EQ(client.get(server.url(QByteArray::fromStdString(c.target))), "1");
        const std::string host = "Host: 127.0.0.1:" + std::to_string(server.port()) + "\r\n";
        // The expected header order is Content-Type, Host, Accept, an optional Referer, then
        // User-Agent, followed by the empty line that ends the head.
        const std::string expected = c.requestLine + "Content-Type: text/html\r\n" + host + "Accept: text/html, */*\r\n"
            + (c.refererLine ? "Referer: " + c.referer + "\r\n" : "") + kUserAgent + "\r\n";
        ASSERT_EQ(server.requestCount(), 1);
        EXPECT_EQ(server.requestTexts()[0], expected) << c.target;
    }
}

TEST(HttpClientRequest, SendsCookiesSetByEarlierAnswersForTheClientsLife)
{
    // The first answer redirects and sets two cookies, the second changes one and adds an expired
    // cookie and a foreign-domain cookie, and the third is plain.
    TestHttpServer server([](const Request& r, Connection& s) {
        if (r.index == 0)
            s.send("HTTP/1.1 302 Found\r\nSet-Cookie: session=abc; Path=/; HttpOnly\r\n"
                   "Set-Cookie: lang=zh\r\nLocation: /next\r\nContent-Length: 0\r\n\r\n");
        else if (r.index == 1)
            s.send("HTTP/1.1 200 OK\r\nSet-Cookie: lang=cn\r\nSet-Cookie: gone=1; Max-Age=0\r\n"
                   "Set-Cookie: other=1; Domain=example.com\r\nContent-Length: 2\r\n\r\nok");
        else
            s.send(TestHttpServer::answerWithReason(200, "OK", "again"));
    });
    HttpClient client;
    client.setFollowRedirects(true);
    client.setReferer("http://127.0.0.1");
    EXPECT_EQ(client.get(server.url("/first")), "ok");
    EXPECT_EQ(client.get(server.url("/second")), "again");

    const auto requests = server.requestTexts();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].find("Cookie:"), std::string::npos);
    // The followed redirect carries both cookies in the order they were set, with their attributes
    // removed.
    EXPECT_TRUE(requests[1].ends_with(std::string(kUserAgent) + "Cookie: session=abc; lang=zh\r\n\r\n")) << requests[1];
    // A cookie set again keeps its place with the new value; one for another domain is refused.
    EXPECT_TRUE(requests[2].ends_with(std::string(kUserAgent) + "Cookie: session=abc; lang=cn\r\n\r\n")) << requests[2];

    // A new client starts with no cookies, which shows that the jar belongs to one client and is
    // not shared.
    HttpClient fresh;
    TestHttpServer other(
        [](const Request&, Connection& s) { s.send(TestHttpServer::answerWithReason(200, "OK", "")); });
    fresh.get(other.url());
    EXPECT_EQ(other.requestTexts()[0].find("Cookie:"), std::string::npos);
}

// A control character in a cookie would end up in the next request's header lines.
TEST(HttpClientRequest, ACookieWithAControlCharacterIsNotKept)
{
    // Of the four cookies, three hold 0x01, 0x7f or a NUL byte, and only the one with a tab is
    // expected to survive.
    TestHttpServer server([](const Request& r, Connection& s) {
        if (r.index == 0)
            s.send(std::string("HTTP/1.1 302 Found\r\nSet-Cookie: bad=1\x01x\r\nSet-Cookie: ba\x7f=2\r\n"
                               "Set-Cookie: nul=a")
                   + '\0'
                   + "b\r\nSet-Cookie: tab=a\tb\r\n"
                     "Location: /next\r\nContent-Length: 0\r\n\r\n");
        else
            s.send(TestHttpServer::answerWithReason(200, "OK", "ok"));
    });
    HttpClient client;
    client.setFollowRedirects(true);
    EXPECT_EQ(client.get(server.url("/first")), "ok");
    const auto requests = server.requestTexts();
    ASSERT_EQ(requests.size(), 2u);
    // The tab cookie is the only Cookie value sent, so every cookie holding another control
    // character was dropped.
    EXPECT_TRUE(requests[1].ends_with(std::string(kUserAgent) + "Cookie: tab=a\tb\r\n\r\n")) << requests[1];
}

TEST(HttpClientRequest, RefusesUnsafeOrUnsupportedInputWithoutSending)
{
    TestHttpServer server(
        [](const Request&, Connection& s) { s.send(TestHttpServer::answerWithReason(200, "OK", "x")); });
    // The cases are a non-http scheme, a missing scheme, a space or CRLF in the path, user info, a
    // port above 65535 and an empty host.
    const std::vector<QByteArray> urls = {
        "https://127.0.0.1/",
        "ftp://127.0.0.1/",
        "127.0.0.1/Update.asp",
        server.url("/a b"),
        server.url("/a\r\nX-Injected: 1"),
        "http://user@127.0.0.1/",
        "http://127.0.0.1:99999/",
        "http://:80/",
    };
    for (const auto& url : urls) {
        HttpClient client;
        EXPECT_THROW(client.get(url), HttpError) << url.toStdString();
    }
    HttpClient client;
    // A CRLF in the referer must be refused as well, since it would inject a header line.
    client.setReferer("http://x\r\nX-Injected: 1");
    EXPECT_THROW(client.get(server.url()), HttpError);
    // No refused get may reach the network, including the one with a valid url and a bad referer.
    EXPECT_EQ(server.requestCount(), 0);
}

// follow sets setFollowRedirects, ok says whether get returns or throws, body is the expected
// result when ok, and status is the expected lastStatus.
struct AnswerCase {
    const char* name;
    std::string answer;
    bool follow;
    bool ok;
    std::string body;
    int status;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class HttpClientAnswer : public ::testing::TestWithParam<AnswerCase> { };

TEST_P(HttpClientAnswer, SucceedsOrFailsByTheAnswer)
{
    const auto& c = GetParam();
    // Any request for /elsewhere gets a fixed 200 answer, so a followed Location is visible in the
    // returned body.
    TestHttpServer server([&c](const Request& r, Connection& s) {
        if (r.target() == "/elsewhere")
            s.send(TestHttpServer::answerWithReason(200, "OK", "moved here"));
        else
            s.send(c.answer);
    });
    HttpClient client;
    client.setFollowRedirects(c.follow);
    client.setTimeouts(5000, 5000);
    if (c.ok) {
        EXPECT_EQ(client.get(server.url("/start")).toStdString(), c.body);
    } else {
        EXPECT_THROW(client.get(server.url("/start")), HttpError);
    }
    // lastStatus is checked in both outcomes; 0 means no status line was parsed.
    EXPECT_EQ(client.lastStatus(), c.status);
}

// The table's status column shows that lastStatus keeps the status of the answer that failed, such
// as 302 when redirects are off, and stays 0 when the head never parses. Examples are garbage, no
// answer, a cut-off head, or conflicting or negative Content-Length. A 200 carrying a Location
// fails unless it is followed, and 304 with a Location is followed when redirects are on.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpClientAnswer,
    ::testing::Values(
        AnswerCase{"ok", TestHttpServer::answerWithReason(200, "OK", "2.0"), false, true, "2.0", 200},
        AnswerCase{"created", TestHttpServer::answerWithReason(201, "Created", "x"), false, true, "x", 201},
        AnswerCase{"noContent", "HTTP/1.1 204 No Content\r\n\r\n", false, true, "", 204},
        AnswerCase{"emptyOk", TestHttpServer::answerWithReason(200, "OK", ""), false, true, "", 200},
        AnswerCase{"http10", "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc", false, true, "abc", 200},
        AnswerCase{"untilClose", "HTTP/1.1 200 OK\r\n\r\nrest of it", false, true, "rest of it", 200},
        AnswerCase{"chunked",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nA;x=y\r\n0123456789\r\n0\r\nX-T: "
                   "1\r\n\r\n",
                   false, true, "abc0123456789", 200},
        AnswerCase{"continue", "HTTP/1.1 100 Continue\r\n\r\n" + TestHttpServer::answerWithReason(200, "OK", "after"),
                   false, true, "after", 200},
        AnswerCase{"bareLineEnds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", false, true, "hi", 200},
        AnswerCase{"okWithLocation", TestHttpServer::answerWithReason(200, "OK", "x", "Location: /elsewhere\r\n"),
                   false, false, "", 200},
        AnswerCase{"okWithLocationFollowed",
                   TestHttpServer::answerWithReason(200, "OK", "x", "Location: /elsewhere\r\n"), true, true,
                   "moved here", 200},
        AnswerCase{"found", TestHttpServer::answerWithReason(302, "Found", "", "Location: /elsewhere\r\n"), false,
                   false, "", 302},
        AnswerCase{"foundFollowed", TestHttpServer::answerWithReason(302, "Found", "moved", "Location: /elsewhere\r\n"),
                   true, true, "moved here", 200},
        AnswerCase{"movedNoLocation", TestHttpServer::answerWithReason(301, "Moved", ""), true, false, "", 301},
        AnswerCase{"multipleChoices", TestHttpServer::answerWithReason(300, "Multiple Choices", ""), false, false, "",
                   300},
        AnswerCase{"notModified", "HTTP/1.1 304 Not Modified\r\n\r\n", true, false, "", 304},
        AnswerCase{"notModifiedWithLocation", "HTTP/1.1 304 Not Modified\r\nLocation: /elsewhere\r\n\r\n", true, true,
                   "moved here", 200},
        AnswerCase{"unauthorized", TestHttpServer::answerWithReason(401, "Unauthorized", "who?"), false, false, "",
                   401},
        AnswerCase{"notFound", TestHttpServer::answerWithReason(404, "Not Found", "none"), true, false, "", 404},
        AnswerCase{"serverError", TestHttpServer::answerWithReason(500, "Internal Server Error", ""), false, false, "",
                   500},
        AnswerCase{"switching", "HTTP/1.1 101 Switching Protocols\r\n\r\n", false, false, "", 101},
        AnswerCase{"redirectToHttps",
                   TestHttpServer::answerWithReason(302, "Found", "", "Location: https://127.0.0.1/\r\n"), true, false,
                   "", 302},
        AnswerCase{"garbage", "SSH-2.0-OpenSSH\r\n\r\n", false, false, "", 0},
        AnswerCase{"noAnswer", "", false, false, "", 0},
        AnswerCase{"headCutShort", "HTTP/1.1 200 OK\r\nContent-Le", false, false, "", 0},
        AnswerCase{"bodyCutShort", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345", false, false, "", 200},
        AnswerCase{"chunkCutShort", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", false, false, "",
                   200},
        AnswerCase{"lastChunkMissing", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n", false, false,
                   "", 200},
        AnswerCase{"conflictingLengths", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", false,
                   false, "", 0},
        AnswerCase{"badLength", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, false, "", 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(HttpClientEvents, FollowEveryBodyInBlocks)
{
    // 100000 bytes is larger than one block, so the check that counts grow by at most kBlockSize
    // applies.
    const std::string big = pattern(100000);
    struct Case {
        const char* name;
        std::string answer;
        // bodies is how many "end" events are expected.
        std::vector<std::string> events; // empty: only checked for form
        std::size_t bodies;
    };
    // A Content-Length of 0 and a 204 raise no events at all, while an empty body read until close
    // still raises "begin 0" and "end". The chunked case has three chunks (5 bytes, 0x11170 =
    // 70000 bytes, 1 byte), so it opens three bodies.
    const std::vector<Case> cases = {
        {"contentLength", TestHttpServer::answerWithReason(200, "OK", big), {}, 1},
        {"small", TestHttpServer::answerWithReason(200, "OK", "abc"), {"begin 3", "work 3", "end"}, 1},
        {"emptyLength", TestHttpServer::answerWithReason(200, "OK", ""), {}, 0},
        {"noContent", "HTTP/1.1 204 No Content\r\n\r\n", {}, 0},
        {"untilCloseEmpty", "HTTP/1.1 200 OK\r\n\r\n", {"begin 0", "end"}, 1},
        {"untilClose", "HTTP/1.1 200 OK\r\n\r\n" + big, {}, 1},
        {"chunks",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n" + std::string("11170\r\n")
             + pattern(0x11170) + "\r\n1\r\nz\r\n0\r\n\r\n",
         {},
         3},
    };
    for (const auto& c : cases) {
        TestHttpServer server([&c](const Request&, Connection& s) { s.send(c.answer); });
        HttpClient client;
        EventLog log;
        log.attach(client);
        client.get(server.url());
        SCOPED_TRACE(c.name);
        expectWellFormedBodies(log.events);
        if (!c.events.empty()) {
            EXPECT_EQ(log.events, c.events);
        }
        // Counting ends catches a body that was announced but never closed, and one that was
        // raised twice.
        EXPECT_EQ(static_cast<std::size_t>(std::count(log.events.begin(), log.events.end(), "end")), c.bodies);
    }
}

TEST(HttpClientEvents, EachChunkOpensItsOwnBody)
{
    const std::string second = pattern(40000);
    TestHttpServer server([&](const Request&, Connection& s) {
        // The chunk sizes 5, 9c40 (hex for 40000) and 3 must reappear as the three begin counts.
        s.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n9c40\r\n" + second
               + "\r\n3\r\nxyz\r\n0\r\n\r\n");
    });
    HttpClient client;
    EventLog log;
    log.attach(client);
    EXPECT_EQ(client.get(server.url()).toStdString(), "abcde" + second + "xyz");
    expectWellFormedBodies(log.events);
    const std::vector<std::string> begins = [&] {
        std::vector<std::string> b;
        for (const auto& e : log.events)
            if (e.starts_with("begin"))
                b.push_back(e);
        return b;
    }();
    EXPECT_EQ(begins, (std::vector<std::string>{"begin 5", "begin 40000", "begin 3"}));
    EXPECT_EQ(log.events.front(), "begin 5");
    EXPECT_EQ(log.events.back(), "end");
}

TEST(HttpClientEvents, RedirectAndErrorBodiesAreReadWithTheirEventsAndDiscarded)
{
    TestHttpServer server([](const Request& r, Connection& s) {
        if (r.target() == "/start")
            s.send(TestHttpServer::answerWithReason(302, "Found", "moved", "Location: /final\r\n"));
        else if (r.target() == "/final")
            s.send(TestHttpServer::answerWithReason(200, "OK", "ok"));
        else
            s.send(TestHttpServer::answerWithReason(404, "Not Found", "missing"));
    });
    HttpClient client;
    client.setFollowRedirects(true);
    EventLog log;
    log.attach(client);
    EXPECT_EQ(client.get(server.url("/start")), "ok");
    // The 5-byte body of the 302 is read and raises its events even though it is thrown away
    // before the request to /final.
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin 5", "work 5", "end", "begin 2", "work 2", "end"}));

    log.events.clear();
    EXPECT_THROW(client.get(server.url("/nothing")), HttpError);
    // The 404 body "missing" still raises its events before get throws.
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin 7", "work 7", "end"}));
}

// Serves /r/1 ... /r/<last>, each but the last redirecting to the next.
void redirectChain(const Request& r, Connection& s, int last, bool relative)
{
    // substr(3) skips "/r/"; for example /r/7 gives n=7, which redirects to /r/8, or to the
    // relative "8" when relative is set.
    const int n = std::stoi(r.target().substr(3));
    if (n >= last)
        s.send(TestHttpServer::answerWithReason(200, "OK", "end of chain"));
    else
        s.send(TestHttpServer::answerWithReason(
            302, "Found", "", "Location: " + std::string(relative ? "" : "/r/") + std::to_string(n + 1) + "\r\n"));
}

TEST(HttpClientRedirects, FifteenRequestsAreAllowedNotSixteen)
{
    struct Case {
        int last;
        bool relative;
        bool ok;
    };
    // A chain ending at 15 needs exactly 15 requests and succeeds with absolute or relative
    // Locations; one ending at 16 would need a 16th request.
    for (const auto& c : {Case{15, false, true}, Case{15, true, true}, Case{16, false, false}}) {
        TestHttpServer server([&c](const Request& r, Connection& s) { redirectChain(r, s, c.last, c.relative); });
        HttpClient client;
        client.setFollowRedirects(true);
        if (c.ok) {
            EXPECT_EQ(client.get(server.url("/r/1")), "end of chain");
        } else {
            EXPECT_THROW(client.get(server.url("/r/1")), HttpError);
        }
        // The 16th request is never sent.
        EXPECT_EQ(server.requestCount(), 15);
        // Both the successful and the failing chains stop after requesting /r/15.
        EXPECT_EQ(server.requestTexts().back().substr(0, 14), "GET /r/15 HTTP");
    }
}

TEST(HttpClientRedirects, RelativeLocationIsTakenAgainstTheCurrentUrl)
{
    // The port is known only after the server is built, so the handler reads it through this
    // atomic, which is set before the first get.
    std::atomic<int> port{0};
    TestHttpServer server([&port](const Request& r, Connection& s) {
        if (r.index == 0)
            s.send(TestHttpServer::answerWithReason(301, "Moved", "", "Location: ../files/Update.EXE?v=2#x\r\n"));
        else if (r.index == 1)
            s.send(TestHttpServer::answerWithReason(302, "Found", "",
                                                    "Location: //127.0.0.1:" + std::to_string(port) + "/abs\r\n"));
        else if (r.index == 2)
            s.send(TestHttpServer::answerWithReason(302, "Found", "", "Location: ?only=query\r\n"));
        else
            s.send(TestHttpServer::answerWithReason(200, "OK", "done"));
    });
    port = server.port();
    HttpClient client;
    client.setFollowRedirects(true);
    // The chain runs through a dot-dot relative path with a fragment, then a scheme-relative url,
    // then a query-only reference.
    EXPECT_EQ(client.get(server.url("/korimo/app/Update.asp?Command=Download")), "done");
    const auto requests = server.requestTexts();
    ASSERT_EQ(requests.size(), 4u);
    // The path "../files/…" is taken from /korimo/app/, which gives /korimo/files/, and the
    // fragment "#x" is not sent.
    EXPECT_TRUE(requests[1].starts_with("GET /korimo/files/Update.EXE?v=2 HTTP/1.1\r\n")) << requests[1];
    EXPECT_TRUE(requests[2].starts_with("GET /abs HTTP/1.1\r\n")) << requests[2];
    // A query-only Location keeps the current path /abs and replaces only its query.
    EXPECT_TRUE(requests[3].starts_with("GET /abs?only=query HTTP/1.1\r\n")) << requests[3];
}

TEST(HttpClientFailures, SilentServerRunsIntoTheTimeLimit)
{
    // The server stalls either before sending any head or partway through a 100-byte body, holding
    // the connection open until the client closes it.
    for (bool afterHead : {false, true}) {
        TestHttpServer server([afterHead](const Request&, Connection& s) {
            if (afterHead)
                s.send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nfirst bytes");
            s.waitForClientClose();
        });
        HttpClient client;
        // The second limit is short, so the stalled read is what ends the get.
        client.setTimeouts(5000, 200);
        EXPECT_THROW(client.get(server.url()), HttpError);
    }
}

TEST(HttpClientFailures, ConnectionRefused)
{
    HttpClient client;
    // closedPort gives a port with nothing listening, so the connection attempt fails and no
    // status is ever read.
    EXPECT_THROW(client.get(QByteArray("http://127.0.0.1:") + QByteArray::number(TestHttpServer::closedPort()) + "/"),
                 HttpError);
    EXPECT_EQ(client.lastStatus(), 0);
}

TEST(HttpClientDisconnect, FromInsideWorkFailsTheRunningGet)
{
    // A 1 MiB body ensures there is more to read after the first work event.
    const std::string body = pattern(1 << 20);
    TestHttpServer server(
        [&](const Request&, Connection& s) { s.send(TestHttpServer::answerWithReason(200, "OK", body)); });
    HttpClient client;
    int works = 0;
    int ends = 0;
    client.onWork = [&](std::int64_t) {
        ++works;
        // disconnect is called from inside the callback, while get is still reading.
        client.disconnect();
    };
    client.onWorkEnd = [&] { ++ends; };
    EXPECT_THROW(client.get(server.url()), HttpError);
    EXPECT_EQ(works, 1);
    // A get that was cut off raises no end event.
    EXPECT_EQ(ends, 0);

    // The client stays usable: the next get starts afresh.
    client.onWork = nullptr;
    TestHttpServer next(
        [](const Request&, Connection& s) { s.send(TestHttpServer::answerWithReason(200, "OK", "fine")); });
    // The same client, with its handler cleared, must succeed on a new server.
    EXPECT_EQ(client.get(next.url()), "fine");
}

TEST(HttpClientFile, HoldsExactlyTheBody)
{
    // The file-writing gets must hold exactly this body, however it was framed.
    const std::string body = pattern(200000);
    TestHttpServer server([&](const Request& r, Connection& s) {
        // The /start redirect carries its own body, which must not reach the file, and /short
        // announces 300000 bytes but sends only 200000 before closing.
        if (r.target() == "/start")
            s.send(TestHttpServer::answerWithReason(302, "Found", "redirect body", "Location: /Update.EXE\r\n"));
        else if (r.target() == "/chunked")
            s.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nMZ\x90\x00\r\n0\r\n\r\n"s);
        else if (r.target() == "/short")
            s.send("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + body);
        else
            s.send(TestHttpServer::answerWithReason(200, "OK", body));
    });
    HttpClient client;
    client.setFollowRedirects(true);
    {
        TempFile file;
        // The body is written to the file descriptor and not returned as a result.
        client.get(server.url("/start"), file.fd);
        EXPECT_EQ(readFile(file.path), body);
    }
    {
        // Written where the file position stands.
        TempFile file;
        // Writing a prefix first moves the file position, and the body is expected to follow it
        // without overwriting it.
        ASSERT_EQ(::write(file.fd, "head:", 5), 5);
        client.get(server.url("/Update.EXE"), file.fd);
        EXPECT_EQ(readFile(file.path), "head:" + body);
    }
    {
        TempFile file;
        client.get(server.url("/chunked"), file.fd);
        // The chunked body holds a NUL byte, so the comparison uses an explicit length of 4.
        EXPECT_EQ(readFile(file.path), std::string("MZ\x90\x00", 4));
    }
    {
        TempFile file;
        // A body cut short fails the get even when writing to a file.
        EXPECT_THROW(client.get(server.url("/short"), file.fd), HttpError);
    }
}

TEST(HttpClientFile, WriteErrorsFailTheGet)
{
    TestHttpServer server(
        [](const Request&, Connection& s) { s.send(TestHttpServer::answerWithReason(200, "OK", "data")); });
    TempFile file;
    // A descriptor opened read-only makes every write of the body fail.
    const int readOnly = ::open(file.path.c_str(), O_RDONLY);
    HttpClient client;
    EXPECT_THROW(client.get(server.url(), readOnly), HttpError);
    ::close(readOnly);
}

} // namespace
} // namespace korimo::net
