/*
 * Each occurrence of the phrase is replaced by a copy whose spaces are no-break spaces and whose
 * hyphens are followed by a word joiner. For example, "a-b c" becomes a, hyphen, U+2060, b,
 * U+00A0, c.
 */
#include "foundation/ui/VTKeepWhole.h"

QString vtKeepWhole(const QString& text, const QString& phrase)
{
    // An empty phrase leaves the text unchanged.
    if (phrase.isEmpty())
        return text;
    QString whole;
    for (const QChar c : phrase) {
        whole.append(c == QLatin1Char(' ') ? QChar(0x00A0) : c);
        if (c == QLatin1Char('-'))
            whole.append(QChar(0x2060)); // word joiner: no break after the hyphen
    }
    QString result = text;
    // The match is case-sensitive, which is QString::replace's default.
    return result.replace(phrase, whole);
}
