/*
 * Picks a locale's full stop and tells whether a text already ends a sentence; appended() relies
 * on endsSentence(), so a mark is added at most once and only after trailing whitespace is cut.
 */
#include "pipeline/text/SentenceMark.h"

namespace {

bool isSentenceEndChar(QChar c)
{
    switch (c.unicode()) {
    case u'.':
    case u'!':
    case u'?':
    case u'…':
    case u'。':
    case u'！':
    case u'？':
    case u'．':
        return true;
    default:
        return false;
    }
}

// Closers that may follow a sentence's mark ("end." or 「おわり。」).
bool isTrailingCloser(QChar c)
{
    switch (c.unicode()) {
    case u'"':
    case u'\'':
    case u')':
    case u']':
    case u'”':
    case u'’':
    case u'」':
    case u'』':
    case u'）':
        return true;
    default:
        return false;
    }
}

} // namespace

namespace SentenceMark {

QString forLocale(QStringView localeID)
{
    qsizetype end = 0;
    // Only the language subtag before the first '_' or '-' counts, matched case-insensitively:
    // "zh-Hans-CN" gives "zh".
    while (end < localeID.size() && localeID[end] != u'_' && localeID[end] != u'-')
        ++end;
    const QString language = localeID.left(end).toString().toLower();
    if (language == QLatin1String("zh") || language == QLatin1String("ja") || language == QLatin1String("yue"))
        return QStringLiteral("。");
    return QStringLiteral(".");
}

bool endsSentence(QStringView text)
{
    qsizetype i = text.size();
    // Spaces are skipped first, then closers: "end.) " ends a sentence, but "end. ) " does not,
    // because the space between the mark and the closer stops the scan.
    while (i > 0 && text[i - 1].isSpace())
        --i;
    while (i > 0 && isTrailingCloser(text[i - 1]))
        --i;
    return i > 0 && isSentenceEndChar(text[i - 1]);
}

QString appended(const QString& text, const QString& mark)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    // A text of only whitespace comes back unchanged, whitespace included.
    if (end == 0 || mark.isEmpty() || endsSentence(text))
        return text;
    return text.left(end) + mark;
}

} // namespace SentenceMark
