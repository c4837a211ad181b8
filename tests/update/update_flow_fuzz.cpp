// Fuzz entry for the update channel as a whole, driven by whatever a server could answer: the
// version query (bounded), the download URL made from its answer, and the download's client
// following redirects and keeping cookies. The input holds the answers to successive connections,
// separated by "\n--next--\n"; no network is used. Besides crashes, leaks and hangs it stops on a
// broken promise: a version answer over its limit, a version query that takes more than one
// connection, a download URL that is not one request line, more requests than allowed, a request
// that is not well formed, or a cookie sent to a host unrelated to every host that sent it.
#include "net/http_client.h"
#include "net/http_error.h"
#include "net/url.h"
#include "update/fetch.h"
#include "update/version.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

using korimo::net::HttpError;

namespace {

struct Exchange {
    std::string host;   // the host the client connected to
    std::string answer; // what the server sent, without its blanks and line ends (header lines
                        // may be folded, so a cookie's name may have had them anywhere)
    int server = -1;    // the server's end, holding the client's request
};

std::string withoutBlanks(std::string_view text)
{
    std::string kept;
    for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            kept += c;
    return kept;
}

std::vector<std::string> g_answers;
std::size_t g_next = 0;
std::vector<Exchange> g_exchanges;

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A connection whose server has already said all it will say.
int connectToFuzzedServer(const korimo::net::Url& url)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        throw HttpError("socketpair failed");
    Exchange exchange{lowerAscii(url.lookupHost()), {}, ends[1]};
    if (g_next < g_answers.size()) {
        const std::string& answer = g_answers[g_next++];
        const ssize_t n = ::write(ends[1], answer.data(), answer.size());
        exchange.answer = withoutBlanks(std::string_view(answer).substr(0, n > 0 ? static_cast<std::size_t>(n) : 0));
    }
    ::shutdown(ends[1], SHUT_WR);
    g_exchanges.push_back(std::move(exchange));
    return ends[0];
}

std::string readAll(int fd)
{
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

std::vector<std::string_view> labels(std::string_view host)
{
    std::vector<std::string_view> parts;
    for (std::size_t at; (at = host.rfind('.')) != std::string_view::npos; host = host.substr(0, at))
        parts.push_back(host.substr(at + 1));
    parts.push_back(host);
    return parts; // last label first
}

// Two hosts a cookie may pass between: the same host, or hosts under a common domain.
bool related(const std::string& a, const std::string& b)
{
    return a == b || labels(a).front() == labels(b).front();
}

void check(bool promise)
{
    if (!promise)
        __builtin_trap();
}

// One request as the client must send it: one request line and header lines, each ended by
// CRLF and free of control characters, an empty line at the end, and cookies only from hosts
// related to this one.
void checkRequest(const Exchange& exchange, const std::string& request)
{
    if (request.empty())
        return; // the client gave up before sending (a refused redirect, say)
    check(request.size() >= 4 && request.compare(request.size() - 4, 4, "\r\n\r\n") == 0);
    std::string_view rest(request.data(), request.size() - 2);
    bool first = true;
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        check(end != std::string_view::npos);
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        for (const char c : line) {
            const auto b = static_cast<unsigned char>(c);
            check(b == '\t' || (b >= 0x20 && b != 0x7f));
        }
        if (first) {
            check(line.starts_with("GET /") && line.ends_with(" HTTP/1.1"));
            const std::string_view target = line.substr(4, line.size() - 4 - 9);
            for (const char c : target)
                check(static_cast<unsigned char>(c) > 0x20);
            first = false;
            continue;
        }
        if (!line.starts_with("Cookie: "))
            continue;
        std::string_view cookies = line.substr(8);
        while (!cookies.empty()) {
            const std::size_t semicolon = cookies.find("; ");
            const std::string_view pair = cookies.substr(0, semicolon);
            cookies = semicolon == std::string_view::npos ? std::string_view() : cookies.substr(semicolon + 2);
            bool sentByARelatedHost = false;
            for (const Exchange& e : g_exchanges)
                sentByARelatedHost = sentByARelatedHost
                    || (related(e.host, exchange.host)
                        && e.answer.find(withoutBlanks(pair.substr(0, pair.find('=')))) != std::string::npos);
            check(sentByARelatedHost);
        }
    }
}

// Reads and checks the requests of the connections made since `from`; returns their number.
std::size_t checkRequests(std::size_t from)
{
    for (std::size_t i = from; i < g_exchanges.size(); ++i) {
        checkRequest(g_exchanges[i], readAll(g_exchanges[i].server));
        ::close(g_exchanges[i].server);
    }
    return g_exchanges.size() - from;
}

std::vector<std::string> splitAnswers(std::string_view input)
{
    static constexpr std::string_view kSeparator = "\n--next--\n";
    std::vector<std::string> parts;
    for (std::size_t at; (at = input.find(kSeparator)) != std::string_view::npos;
         input.remove_prefix(at + kSeparator.size()))
        parts.emplace_back(input.substr(0, at));
    parts.emplace_back(input);
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool installed = [] {
        korimo::net::setConnector(connectToFuzzedServer);
        return true;
    }();
    (void)installed;
    g_answers = splitAnswers(std::string_view(reinterpret_cast<const char*>(data), size));
    g_next = 0;
    g_exchanges.clear();

    const QString host = QStringLiteral("updates.example/korimo");
    const QByteArray version = korimo::update::FetchText(korimo::update::toAnsi(korimo::update::versionUrlFor(host)));
    check(version.size() <= korimo::update::FetchLimits().bodyBytes);
    check(checkRequests(0) == 1);
    if (version == "0")
        return 0;

    const QByteArray url = korimo::update::toAnsi(korimo::update::expandVersionMarker(
        korimo::update::downloadUrlTemplateFor(host), korimo::update::fromAnsi(version)));
    try {
        korimo::net::parseUrl(url.toStdString());
    } catch (const HttpError&) {
        check(false); // the version made the download URL unusable
    }
    korimo::net::HttpClient client;
    client.setFollowRedirects(true);
    client.setReferer(korimo::update::RefererFor(url));
    const int file = ::memfd_create("Update.EXE", MFD_CLOEXEC);
    try {
        client.get(url, file);
    } catch (const HttpError&) {
    }
    ::close(file);
    check(checkRequests(1) <= static_cast<std::size_t>(korimo::net::HttpClient::kMaxRequests));
    return 0;
}
