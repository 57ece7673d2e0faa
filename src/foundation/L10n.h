#pragma once
// UI text lookup. Every user-visible text is written in Simplified Chinese where
// it is used; that text is also the key into the per-language tables compiled in
// from resources/l10n/<code>.json.
//
//   L10n::tr(key)              main thread
//   trAny(key)                 any thread
//   trAny(key, {args...})      the lookup, then "%@" filled with the arguments
//   fillPlaceholders(format, {args...})   "%@" filled after the lookup
//
// Both lookups read one cached UI language, which whoever owns the preference
// sets with L10n::setUiLanguage(); a lookup never reads a file or waits on one.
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

QString tr(const QString& key, const QVariantList& arguments);

// The UI language the lookups use (a UI language code such as "ja"). An empty
// code means no choice was made: texts then follow UILang::systemDefault(),
// read once at this call (and at the first lookup when nothing was set yet).
// Any thread.
void setUiLanguage(const QString& code);
// The language the lookups use now: the set code, else the system default's.
// Any thread.
QString currentUiLanguage();
} // namespace L10n

// Any thread.
QString trAny(const QString& key);
QString trAny(const QString& key, const QVariantList& arguments);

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
