/*
 * Looks up UI texts in per-language JSON tables and fills their "%@" placeholders. A table is read
 * on first use, from the compiled-in resources or through a test reader, then parsed and cached
 * behind one mutex for the life of the process. A second mutex guards the UI language, which is
 * fixed lazily from the system default when nothing has set it. tr and trAny both resolve the
 * current language and call lookup. localeName asks ICU for a locale's display name.
 */
#include "foundation/L10n.h"

#include "foundation/UILang.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <mutex>
#include <unicode/locid.h>
#include <unicode/unistr.h>

// The tables are compiled into the static library, whose resources are not
// registered until something asks for them. Q_INIT_RESOURCE must be used
// outside any namespace.
static void registerL10nResources()
{
    Q_INIT_RESOURCE(l10n);
}

namespace {

const QString kSourceLanguage = QStringLiteral("zh-Hans");

struct TableCache {
    QMutex lock;
    QHash<QString, L10nTables::Table> tables; // entries are never replaced
    L10nTables::Reader reader;
};

TableCache& cache()
{
    static TableCache instance; // created once even when first uses race
    return instance;
}

std::optional<QByteArray> readCompiledTable(const QString& code)
{
    // Resources are registered once, before the first read, whichever thread gets there first.
    static std::once_flag registered;
    std::call_once(registered, registerL10nResources);
    QFile file(QStringLiteral(":/l10n/") + code + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

L10nTables::Table parseTable(const std::optional<QByteArray>& data)
{
    if (!data)
        return {};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    const QJsonObject object = doc.object();
    L10nTables::Table table;
    table.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return {}; // one bad value spoils the whole file
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

// Caller holds the cache lock.
const L10nTables::Table& tableLocked(TableCache& c, const QString& code)
{
    // Each code is read and parsed at most once. A missing or broken file is cached as an empty
    // table too, so only setReaderForTesting makes it read again.
    auto it = c.tables.constFind(code);
    if (it == c.tables.constEnd()) {
        const auto data = c.reader ? c.reader(code) : readCompiledTable(code);
        it = c.tables.insert(code, parseTable(data));
    }
    return *it;
}

QString lookup(const QString& language, const QString& key)
{
    // Keys are already source-language text, so no table is read for this language or for an empty
    // code.
    if (language.isEmpty() || language == kSourceLanguage)
        return key;
    TableCache& c = cache();
    QMutexLocker locker(&c.lock);
    const L10nTables::Table& table = tableLocked(c, language);
    const auto it = table.constFind(key);
    // A key missing from the table comes back unchanged, so an untranslated text shows in the
    // source language.
    return it == table.constEnd() ? key : *it;
}

struct UiLanguage {
    QMutex lock;
    std::optional<QString> code; // effective code; none until first set or used
};

UiLanguage& uiLanguage()
{
    static UiLanguage instance;
    return instance;
}

QString effectiveLanguage(const QString& code)
{
    // An empty code follows the environment: for example, LANG=ja_JP.UTF-8 with LANGUAGE, LC_ALL
    // and LC_MESSAGES unset gives ja.
    return code.isEmpty() ? UILang::systemDefault().code : code;
}

QString plainText(const QVariant& value)
{
    // Integers are printed by QString::number through the widest signed or unsigned type, so 42 as
    // int and 42 as ulong both give "42".
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    default:
        break;
    }
    if (value.canConvert<QString>())
        return value.toString();
    QString description;
    // Values with no string conversion fall back to their unquoted QDebug text.
    QDebug(&description).noquote().nospace() << value;
    return description;
}

} // namespace

namespace L10n {

QString tr(const QString& key)
{
    return lookup(currentUiLanguage(), key);
}

QString tr(const QString& key, const QVariantList& arguments)
{
    return fillPlaceholders(tr(key), arguments);
}

void setUiLanguage(const QString& code)
{
    const QString effective = effectiveLanguage(code); // reads the environment outside the lock
    UiLanguage& language = uiLanguage();
    QMutexLocker locker(&language.lock);
    language.code = effective;
}

QString currentUiLanguage()
{
    UiLanguage& language = uiLanguage();
    {
        QMutexLocker locker(&language.lock);
        if (language.code)
            return *language.code;
    }
    // On first use with nothing set, the default is computed outside the lock. It is then stored
    // only if no other thread stored a code meanwhile, so every caller sees one value.
    const QString effective = effectiveLanguage(QString());
    QMutexLocker locker(&language.lock);
    if (!language.code)
        language.code = effective;
    return *language.code;
}

} // namespace L10n

QString trAny(const QString& key)
{
    return lookup(L10n::currentUiLanguage(), key);
}

QString trAny(const QString& key, const QVariantList& arguments)
{
    return fillPlaceholders(trAny(key), arguments);
}

namespace L10nTables {

Table table(const QString& code)
{
    TableCache& c = cache();
    QMutexLocker locker(&c.lock);
    return tableLocked(c, code);
}

void setReaderForTesting(Reader reader)
{
    TableCache& c = cache();
    QMutexLocker locker(&c.lock);
    // Emptying the cache makes the next lookup of each code go through the new reader.
    c.reader = std::move(reader);
    c.tables.clear();
}

} // namespace L10nTables

QString fillPlaceholders(const QString& format, const QVariantList& arguments)
{
    static const QString placeholder = QStringLiteral("%@");
    QString text = format;
    for (const QVariant& argument : arguments) {
        // For example, "%@ of %@" with {3, 10} gives "3 of 10"; with {3} alone, the second "%@"
        // stays.
        const qsizetype at = text.indexOf(placeholder);
        if (at < 0)
            continue; // nothing left to fill: the argument is dropped
        text.replace(at, placeholder.size(), plainText(argument));
    }
    return text;
}

QString localeName(const QString& identifier)
{
    if (identifier.isEmpty())
        return identifier; // ICU would describe its default locale instead
    QString language = L10n::currentUiLanguage();
    if (language.isEmpty())
        language = QStringLiteral("en");
    const icu::Locale display = icu::Locale::createFromName(language.toUtf8().constData());
    const icu::Locale target = icu::Locale::createFromName(identifier.toUtf8().constData());
    if (display.isBogus() || target.isBogus())
        return identifier;
    icu::UnicodeString name;
    target.getDisplayName(display, name);
    if (name.isBogus() || name.isEmpty())
        return identifier;
    // ICU strings are UTF-16, so the buffer is copied straight into a QString; ja_JP shown in en
    // gives "Japanese (Japan)".
    return QString(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
}
