#pragma once
// Locale identifiers as the session keeps them ("en_US", as given) and as the
// speech model store keys them (normalised: "-" -> "_", lower case, "en_us").
// The one place that converts between the two and checks identifiers that come
// from the settings file before they reach a path or a model lookup.
#include <QString>
#include <QStringList>

namespace LocaleIdentifier {
// Language, optional script, optional region ("en_US", "zh-Hans-CN").
bool isValid(const QString& identifier);
// The model store's key; empty for an invalid identifier.
QString modelKey(const QString& identifier);
// The identifier of a model key or of any valid spelling: language lower case,
// script title case, region upper case, joined by "_" ("zh_hans_cn" ->
// "zh_Hans_CN", "en-us" -> "en_US"); empty for an invalid one.
QString fromModelKey(const QString& key);
// The identifiers of model keys (a model store's list), in order, each once;
// keys that name no valid identifier are dropped.
QStringList fromModelKeys(const QStringList& keys);
// Whether two identifiers name the same model ("en-US" and "en_US").
bool sameModel(const QString& a, const QString& b);
// The valid identifiers of `identifiers` in order; each invalid one is dropped
// with a log line naming `source` (the settings key it came from).
QStringList validOnly(const QStringList& identifiers, const QString& source);
} // namespace LocaleIdentifier
