/*
 * A fixed table of ten languages, built once on first use as a function-local static, and a lookup
 * of a native name by its English name.
 */
#include "mainwindow/home/TargetLanguages.h"

namespace TargetLanguages {

const QList<TargetLanguage>& all()
{
    static const QList<TargetLanguage> languages{
        {QStringLiteral("简体中文"), QStringLiteral("Simplified Chinese")},
        {QStringLiteral("繁體中文"), QStringLiteral("Traditional Chinese")},
        {QStringLiteral("日本語"), QStringLiteral("Japanese")},
        {QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("한국어"), QStringLiteral("Korean")},
        {QStringLiteral("Español"), QStringLiteral("Spanish")},
        {QStringLiteral("Français"), QStringLiteral("French")},
        {QStringLiteral("Deutsch"), QStringLiteral("German")},
        {QStringLiteral("Português"), QStringLiteral("Portuguese")},
        {QStringLiteral("עברית"), QStringLiteral("Hebrew")},
    };
    return languages;
}

QString nativeName(const QString& englishName)
{
    // This is a linear search. A name that is not in the table is returned unchanged, so an
    // unknown stored value still shows as its own text.
    for (const TargetLanguage& language : all()) {
        if (language.englishName == englishName)
            return language.nativeName;
    }
    return englishName;
}

} // namespace TargetLanguages
