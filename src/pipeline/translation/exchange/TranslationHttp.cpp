/*
 * Builds translation requests that leave redirects to the caller; the JSON variant also sets the
 * content type and a bearer Authorization header.
 */
#include "pipeline/translation/exchange/TranslationHttp.h"

namespace TranslationHttp {

QNetworkRequest request(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QNetworkRequest jsonRequest(const QUrl& url, const QString& credential)
{
    QNetworkRequest r = request(url);
    r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // The credential goes in as given, untrimmed; an empty one leaves the value "Bearer " alone.
    r.setRawHeader("Authorization", "Bearer " + credential.toUtf8());
    return r;
}

} // namespace TranslationHttp
