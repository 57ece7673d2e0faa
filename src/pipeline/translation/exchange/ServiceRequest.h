#pragma once
// A translation request to the product's service ("/translate"), authorised by
// the session token, and its warm-up ("/health").
#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <optional>

struct ServiceRequest {
    QString chunk;
    QString target;   // English name of the target language
    QString context;  // the source before the chunk; empty: no "previous" field
    QString glossary; // the user's glossary; without terms: no "glossary" field

    // {"chunk", "target", ["previous"], ["glossary"]} as compact JSON.
    QByteArray body() const;

    // The request to "/translate" under `base`, or none when the token may not
    // be sent: no token, no valid URL, or plain http to a host other than this
    // machine.
    static std::optional<QNetworkRequest> networkRequest(const QString& base, const QString& sessionToken);
    // The warm-up request: GET "/health" without credentials; none without a valid URL.
    static std::optional<QNetworkRequest> warmupRequest(const QString& base);

    // The "glossary" field: the glossary's terms joined with line feeds, cut to
    // 4000 characters (grapheme clusters).
    static QString glossaryField(const QString& glossary);
};
