/*
 * Lists the UI languages on offer and picks one from the POSIX locale environment.
 * systemPreferredLanguages gathers tags from LANGUAGE, then from the first messages variable that
 * is set; it turns each locale name into a hyphenated tag and drops duplicates. systemDefault maps
 * the first tag to a row of all() through forPreferredLanguage's prefix rules.
 */
#include "foundation/UILang.h"

#include <QtGlobal>

namespace {

enum Row { SimplifiedChinese, TraditionalChinese, Japanese, English, Korean };

const UILang& row(Row r)
{
    // Indexes all() by enum value, so Row must name the rows in the same order as the table.
    return UILang::all().at(r);
}

// "zh_TW.UTF-8" -> "zh-TW", "sr_RS@latin" -> "sr-RS"; none for the C locale
// and empty values.
std::optional<QString> tagFromPosixLocale(const QString& value)
{
    // For example, " en_US.UTF-8@euro " is trimmed, cut at the "@" and then at the dot to en_US,
    // and becomes en-US.
    QString name = value.trimmed();
    const qsizetype modifier = name.indexOf(QLatin1Char('@'));
    if (modifier >= 0)
        name.truncate(modifier);
    const qsizetype codeset = name.indexOf(QLatin1Char('.'));
    if (codeset >= 0)
        name.truncate(codeset);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return std::nullopt;
    name.replace(QLatin1Char('_'), QLatin1Char('-'));
    return name;
}

} // namespace

const QList<UILang>& UILang::all()
{
    static const QList<UILang> rows = {
        {QStringLiteral("zh-Hans"), QStringLiteral("简体中文"), QStringLiteral("Simplified Chinese"), QStringLiteral("zh_CN")},
        {QStringLiteral("zh-Hant"), QStringLiteral("繁體中文"), QStringLiteral("Traditional Chinese"), QStringLiteral("zh_TW")},
        {QStringLiteral("ja"), QStringLiteral("日本語"), QStringLiteral("Japanese"), QStringLiteral("ja_JP")},
        {QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English"), QStringLiteral("en_US")},
        {QStringLiteral("ko"), QStringLiteral("한국어"), QStringLiteral("Korean"), QStringLiteral("ko_KR")},
    };
    return rows;
}

std::optional<UILang> UILang::find(const QString& code)
{
    for (const UILang& lang : all()) {
        if (lang.code == code)
            return lang;
    }
    return std::nullopt;
}

UILang UILang::forPreferredLanguage(const QString& tag)
{
    // The Traditional prefixes are tested before the plain zh test, which would otherwise claim
    // them: zh-TW gives Traditional, zh-CN gives Simplified.
    if (tag.startsWith(QLatin1String("zh-Hant")) || tag.startsWith(QLatin1String("zh-TW"))
        || tag.startsWith(QLatin1String("zh-HK")))
        return row(TraditionalChinese);
    if (tag.startsWith(QLatin1String("zh")))
        return row(SimplifiedChinese);
    if (tag.startsWith(QLatin1String("ja")))
        return row(Japanese);
    if (tag.startsWith(QLatin1String("ko")))
        return row(Korean);
    return row(English);
}

QStringList UILang::systemPreferredLanguages()
{
    QStringList tags;
    const auto add = [&tags](const QString& value) {
        if (const auto tag = tagFromPosixLocale(value); tag && !tags.contains(*tag))
            tags.append(*tag);
    };
    const QStringList languageList = qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entry : languageList)
        add(entry);
    // The messages locale: the first of these that is set and not empty decides.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty()) {
            add(value);
            // A set variable ends the search even when it adds nothing, so LC_ALL=C yields no tag
            // here even if LANG is ja_JP.UTF-8.
            break;
        }
    }
    return tags;
}

UILang UILang::systemDefault()
{
    const QStringList preferred = systemPreferredLanguages();
    // Only the first tag counts; when there is none, "en" selects the English row.
    return forPreferredLanguage(preferred.isEmpty() ? QStringLiteral("en") : preferred.first());
}
