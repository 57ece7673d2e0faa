#pragma once
// The address the service's browser page returns to:
// vantorel://signed-in?state=…&code=… (or …&error=…).
#include <QMap>
#include <QString>
#include <QUrl>
#include <optional>

namespace AuthCallbackUrl {

// The query items of a callback URL, by name (the first of a repeated name
// counts; an item without a value is the empty string). None unless the scheme
// is exactly "vantorel", the host exactly "signed-in" and there is at least
// one item.
std::optional<QMap<QString, QString>> items(const QUrl& url);

} // namespace AuthCallbackUrl
