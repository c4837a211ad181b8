#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>

namespace korimo::update {

// How long the version query may take and how much it may read. A version text is a few bytes;
// a server that sends more, or sends it slowly, must not grow the program or freeze its window.
struct FetchLimits {
    int connectMs = 10000;
    int answerMs = 30000; // the whole answer, however slowly it comes
    std::int64_t bodyBytes = std::int64_t{64} * 1024;
    // Once set, the query gives up at once (see HttpClient::setInterrupt); nullptr for none.
    const std::atomic<bool>* interrupt = nullptr;
};

// One GET on a client of its own, with the Referer the service expects. Returns the answer body
// byte for byte (no trimming, no decoding), or "0" on any failure: no connection, an error status,
// a redirect (not followed here), a broken answer, an answer over the limits. Blocks the calling
// thread; shows nothing.
QByteArray FetchText(const QByteArray& url, const FetchLimits& limits = {});

} // namespace korimo::update
