/*
 * Checks that a URL is the sign-in callback and flattens its query into a map from name to value.
 */
#include "session/signin/AuthCallbackUrl.h"

#include <QUrlQuery>

namespace AuthCallbackUrl {

std::optional<QMap<QString, QString>> items(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("vantorel") || url.host() != QLatin1String("signed-in")
        || !url.hasQuery())
        return std::nullopt;
    QMap<QString, QString> map;
    // FullyDecoded turns percent escapes such as %20 back into characters before the names are
    // compared.
    const auto pairs = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    for (const auto& [name, value] : pairs) {
        // Keeping the first value means a later repeated state or code item cannot replace it.
        if (!map.contains(name))
            map.insert(name, value);
    }
    if (map.isEmpty())
        return std::nullopt;
    return map;
}

} // namespace AuthCallbackUrl
