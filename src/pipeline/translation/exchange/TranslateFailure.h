#pragma once
// Why a translation request failed, as the session object sees it.
#include <QString>

struct TranslateFailure {
    enum class Kind {
        network,      // transport error, or an answer that arrived incomplete or blank; `text` is shown
        server,       // an HTTP status failure other than the two below; `status`
        unauthorized, // the service refused the session token (or there is none), or the API refused the key
        rateLimited,  // the service answered 429 with the code "rate_limited"
        cancelled,    // the request was cancelled
    };

    Kind kind = Kind::network;
    QString text; // network only: the localised text to show
    int status = 0; // server only
    // The request that failed: sent in the direct mode (the user's key), or to
    // the service with this session token. Not part of the comparison.
    bool direct = false;
    QString sessionToken;

    static TranslateFailure network(QString text) { return {Kind::network, std::move(text), 0, false, {}}; }
    static TranslateFailure server(int status) { return {Kind::server, {}, status, false, {}}; }
    static TranslateFailure unauthorized() { return {Kind::unauthorized, {}, 0, false, {}}; }
    static TranslateFailure rateLimited() { return {Kind::rateLimited, {}, 0, false, {}}; }
    static TranslateFailure cancelled() { return {Kind::cancelled, {}, 0, false, {}}; }

    // "network", "server", "unauthorized", "rateLimited", "cancelled"
    QString kindName() const;
    // The kind followed by its payload: "server 500", "network <text>", "unauthorized".
    QString describe() const;

    friend bool operator==(const TranslateFailure& a, const TranslateFailure& b)
    {
        return a.kind == b.kind && a.text == b.text && a.status == b.status;
    }
};
