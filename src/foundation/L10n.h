#pragma once
// UI text lookup. Every user-visible text is written in Simplified Chinese where
// it is used; that text is also the key into the per-language tables compiled in
// from resources/l10n/<code>.json.
//
//   L10n::tr(key)   main thread; language from the session object's uiLanguage
//   trAny(key)      any thread; language from the stored "uiLanguage" setting
//   fillPlaceholders(format, {args...})   "%@" filled after the lookup
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

namespace L10n {
// Main thread only.
QString tr(const QString& key);

// Where tr() and localeName() read the current UI language. Until the session
// object takes it over, this reads the stored "uiLanguage" setting. Passing an
// empty function restores that default. Main thread only.
void setUiLanguageSource(std::function<QString()> source);
QString currentUiLanguage();
} // namespace L10n

// Any thread.
QString trAny(const QString& key);

namespace L10nTables {
using Table = QHash<QString, QString>;

// The cached table of one UI language code (possibly empty). Any thread.
// Missing, unreadable or malformed table files give an empty table, cached too.
Table table(const QString& code);

// Test seam: replaces the reader of the compiled-in table files (none means the
// file does not exist) and empties the cache. An empty function restores the
// compiled-in tables.
using Reader = std::function<std::optional<QByteArray>(const QString& code)>;
void setReaderForTesting(Reader reader);
} // namespace L10nTables

// Each argument in turn replaces the first remaining "%@"; extra arguments are
// dropped and leftover "%@" stay.
QString fillPlaceholders(const QString& format, const QVariantList& arguments);

// Display name of a locale identifier ("ja_JP") in the current UI language. Main thread.
QString localeName(const QString& identifier);
