/*
 * Table-driven tests of parseUrl and resolveReference. A parse case either gives the expected
 * lookup host, port, Host header and request target, or names a reason; for a named reason, the
 * HttpError message must begin with "Invalid URL (", that reason and "): ". The resolve cases join
 * references to one base URL and expect the whole resulting URL, and a few references that cannot
 * be requested must throw.
 */
#include "net/url.h"

#include "net/http_error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korimo::net {
namespace {

// The one grammar of a URL, for the client's requests and for the check that the update service
// can be reached: a case either takes the URL apart or names why it is refused.
TEST(Url, TakesApartHttpUrlsAndRefusesWhatCannotBeRequested)
{
    // One row of the parse table; a row with a refusal only fills in the URL and the reason.
    struct Case {
        std::string url;
        std::string refusal; // empty: taken apart as follows
        // The host as it is looked up, with the brackets of an IPv6 literal removed.
        std::string lookupHost{};
        // Left at zero for refused rows; accepted rows expect 80 when the URL gives no port or an
        // empty one.
        int port = 0;
        // The Host header adds ":port" only when the port is not 80 and keeps the IPv6 brackets,
        // as in the [::1]:8080 row; "Host:80" gives just "Host".
        std::string hostHeader{};
        // Path and query without the fragment; an empty path becomes "/", even when a query
        // follows directly.
        std::string target{};
    };
    // The accepted rows show the scheme matched without regard to case and leading zeros allowed
    // in the port; the refused rows show port 0, ports above 65535, signs, letters and a second
    // colon all refused.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8765/korimo/Update.asp?Command=Version", "", "127.0.0.1", 8765, "127.0.0.1:8765",
         "/korimo/Update.asp?Command=Version"},
        {"http://update.example.org/Update.asp", "", "update.example.org", 80, "update.example.org", "/Update.asp"},
        {"HTTP://Host:80/x", "", "Host", 80, "Host", "/x"},
        {"http://host:0080", "", "host", 80, "host", "/"},
        // An empty port is the default port (RFC 3986, 3.2.3).
        {"http://host:", "", "host", 80, "host", "/"},
        {"http://host", "", "host", 80, "host", "/"},
        {"http://host?Command=Version", "", "host", 80, "host", "/?Command=Version"},
        {"http://host/a?b=/c#frag", "", "host", 80, "host", "/a?b=/c"},
        {"http://[::1]:8080/x", "", "::1", 8080, "[::1]:8080", "/x"},
        {"http://h/\xb0\xe6\xb1\xbe", "", "h", 80, "h", "/\xb0\xe6\xb1\xbe"}, // code page 936 bytes pass unchanged

        {"", "only http:// is supported"},
        {"https://host/", "only http:// is supported"},
        {"host/x", "only http:// is supported"},
        {"127.0.0.1:8765/korimo", "only http:// is supported"},
        {"http://", "no host"},
        {"http:///x", "no host"},
        {"http:///Update.asp", "no host"},
        {"http://u:p@host/", "user information is not supported"},
        {"http://u@127.0.0.1:8765/", "user information is not supported"},
        {"http://host:0/", "bad port"},
        {"http://host:65536/", "bad port"},
        {"http://127.0.0.1:99999/u", "bad port"},
        {"http://host:8a/", "bad port"},
        {"http://127.0.0.1:eighty/u", "bad port"},
        {"http://host:+80/", "bad port"},
        {"http://a:1:2/", "bad port"},
        {"http://::1:80/", "bad port"}, // an IPv6 address needs its brackets
        {"http://[::1/", "bad IPv6 literal"},
        {"http://[]/", "bad IPv6 literal"},
        {"http://host/a b", "control character or blank"},
        {"http://host/\r\nX: y", "control character or blank"},
        {"http://host/\x7f", "control character or blank"},
        {std::string("http://host/\0", 13), "control character or blank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A row with a reason must throw; reaching ADD_FAILURE means parseUrl returned a Url
        // instead.
        if (!c.refusal.empty()) {
            try {
                parseUrl(c.url);
                ADD_FAILURE() << "taken apart";
            } catch (const HttpError& e) {
                const std::string message = e.what();
                // Only the prefix is compared, so the text after the reason and colon may change
                // freely.
                EXPECT_TRUE(message.starts_with("Invalid URL (" + c.refusal + "): ")) << message;
            }
            continue;
        }
        // With no reason given, parseUrl must not throw; an exception here fails the test under
        // the trace of this URL.
        const Url url = parseUrl(c.url);
        EXPECT_EQ(url.lookupHost(), c.lookupHost);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.hostHeader(), c.hostHeader);
        EXPECT_EQ(url.target, c.target);
    }
}

TEST(Url, ResolvesLocationsAgainstTheCurrentUrl)
{
    // The base has a port other than 80, three path segments and a query, so the cases can show
    // segment merging, dot removal and query replacement all against the same URL.
    const Url base = parseUrl("http://h:81/a/b/c?q=1");
    struct Case {
        std::string reference;
        std::string result;
    };
    // Example trace: "../d?e" against /a/b/c takes the base's directory /a/b/, ".." removes b,
    // giving /a/d with the reference's query; "../../../../d" cannot climb above the root and so
    // gives /d; any fragment is dropped, and an empty reference returns the base with its query.
    const std::vector<Case> cases = {
        {"http://other/x", "http://other/x"},
        {"HTTP://other:90", "http://other:90/"},
        {"//other/y?z", "http://other/y?z"},
        {"/abs", "http://h:81/abs"},
        {"/x/./y/../z", "http://h:81/x/z"},
        {"d", "http://h:81/a/b/d"},
        {"./d", "http://h:81/a/b/d"},
        {"../d?e", "http://h:81/a/d?e"},
        {"../../../../d", "http://h:81/d"},
        {"..", "http://h:81/a/"},
        {".", "http://h:81/a/b/"},
        {"?r=2", "http://h:81/a/b/c?r=2"},
        {"", "http://h:81/a/b/c?q=1"},
        {"#frag", "http://h:81/a/b/c?q=1"},
        {"d#frag", "http://h:81/a/b/d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveReference(base, c.reference), c.result) << c.reference;

    // Other schemes, a mailto reference, a blank and a CR LF pair must all be refused by throwing
    // rather than turned into a URL.
    for (const std::string& bad :
         std::vector<std::string>{"https://h/", "ftp://h/", "/a b", "/x\r\nInjected: 1", "mailto:x@y"})
        EXPECT_THROW(resolveReference(base, bad), HttpError) << bad;
}

} // namespace
} // namespace korimo::net
