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

    static TranslateFailure network(QString text) { return {Kind::network, std::move(text), 0}; }
    static TranslateFailure server(int status) { return {Kind::server, {}, status}; }
    static TranslateFailure unauthorized() { return {Kind::unauthorized, {}, 0}; }
    static TranslateFailure rateLimited() { return {Kind::rateLimited, {}, 0}; }
    static TranslateFailure cancelled() { return {Kind::cancelled, {}, 0}; }

    // "network", "server", "unauthorized", "rateLimited", "cancelled"
    QString kindName() const;
    // The kind followed by its payload: "server 500", "network <text>", "unauthorized".
    QString describe() const;

    friend bool operator==(const TranslateFailure&, const TranslateFailure&) = default;
};
