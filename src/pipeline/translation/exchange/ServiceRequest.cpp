/*
 * Builds the body of a service translation request, along with its authorised request and its
 * warm-up request. The body always has "chunk" and "target"; "previous" and "glossary" are added
 * only when they have content.
 */
#include "pipeline/translation/exchange/ServiceRequest.h"

#include "pipeline/text/GraphemeText.h"
#include "pipeline/text/TranslationText.h"
#include "pipeline/translation/exchange/GlossaryTerms.h"
#include "pipeline/translation/exchange/TranslationHttp.h"
#include "platform/ServiceEndpoints.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
constexpr qsizetype kGlossaryCharacters = 4000;
}

QByteArray ServiceRequest::body() const
{
    QJsonObject body{{QStringLiteral("chunk"), chunk}, {QStringLiteral("target"), target}};
    if (!context.isEmpty())
        body.insert(QStringLiteral("previous"), TranslationText::context(context));
    const QString terms = glossaryField(glossary);
    if (!terms.isEmpty())
        body.insert(QStringLiteral("glossary"), terms);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

std::optional<QNetworkRequest> ServiceRequest::networkRequest(const QString& base, const QString& sessionToken)
{
    const QUrl url = ServiceEndpoints::endpoint(base, QStringLiteral("/translate"));
    // The warning depends only on the URL, so it is logged even when the token is empty. The token
    // is still never sent.
    if (url.isValid() && !ServiceEndpoints::mayCarryCredentials(url))
        qWarning("translator: refusing to send the session token over plain http to %s", qPrintable(url.host()));
    if (sessionToken.isEmpty() || !url.isValid() || !ServiceEndpoints::mayCarryCredentials(url))
        return std::nullopt;
    return TranslationHttp::jsonRequest(url, sessionToken);
}

// Unlike `networkRequest`, the health check needs only a valid URL, with no token and no
// credentials check.
std::optional<QNetworkRequest> ServiceRequest::warmupRequest(const QString& base)
{
    const QUrl url = ServiceEndpoints::endpoint(base, QStringLiteral("/health"));
    if (!url.isValid())
        return std::nullopt;
    return TranslationHttp::request(url);
}

QString ServiceRequest::glossaryField(const QString& glossary)
{
    const GraphemeText joined(GlossaryTerms::terms(glossary).join(QLatin1Char('\n')));
    // The cut counts grapheme clusters, so it never splits one. For example, a join of 4010
    // clusters keeps its first 4000.
    return joined.size() > kGlossaryCharacters ? joined.mid(0, kGlossaryCharacters) : joined.string();
}
