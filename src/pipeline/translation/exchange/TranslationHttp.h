#pragma once
// The request shape shared by every translation request: redirects are never
// followed (a redirect is an answer like any other status).
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

namespace TranslationHttp {

// A request to `url` that does not follow redirects.
QNetworkRequest request(const QUrl& url);
// The same, for a JSON body, with `credential` as its bearer token.
QNetworkRequest jsonRequest(const QUrl& url, const QString& credential);

} // namespace TranslationHttp
