#include "platform/connectivity.h"

#include "net/http_error.h"
#include "net/socket.h"
#include "net/url.h"
#include "platform/end_request.h"

#include <unistd.h>

namespace korimo::platform {
namespace {

class TcpConnectivity final : public Connectivity {
public:
    bool canConnect(const QByteArray& url) override { return canOpenTcpConnection(url, 3000); }
};

TcpConnectivity& realConnectivity()
{
    static TcpConnectivity instance;
    return instance;
}

Connectivity* current = nullptr;

} // namespace

Connectivity& connectivity()
{
    return current != nullptr ? *current : realConnectivity();
}

void setConnectivity(Connectivity* replacement)
{
    current = replacement;
}

bool canOpenTcpConnection(const QByteArray& url, int timeoutMs)
{
    // The URL is read and the connection opened as the update window's own requests do, so that
    // the check and the window agree on what the URL names.
    try {
        // It blocks the window's thread: an end request must reach it while it waits.
        ::close(net::openConnection(net::parseUrl(url.toStdString()), timeoutMs, &endRequestFlag()));
        return true;
    } catch (const net::HttpError&) {
        return false;
    }
}

} // namespace korimo::platform
