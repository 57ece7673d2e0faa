/*
 * Splits alias text at line breaks and keeps the first distinct, non-empty aliases that are short
 * enough.
 */
#include "summaries/validation/MeetingSummaryPreferences.h"

#include "summaries/validation/SummaryAliasMatcher.h"

#include <QSet>

namespace MeetingSummaryPreferences {

namespace {

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

} // namespace

QStringList normalizedAliases(const QString& text)
{
    QStringList result;
    QSet<QString> seen;
    qsizetype start = 0;
    // i runs one past the end, so a last line without a trailing break is still handled. The loop
    // stops once ten aliases are kept, and skipped lines do not count toward the ten. For "\r\n",
    // the empty piece between the two breaks goes through the key check like any other line.
    for (qsizetype i = 0; i <= text.size() && result.size() < maxAliases; ++i) {
        if (i < text.size() && !isLineBreak(text.at(i)))
            continue;
        const QString alias = QStringView(text).sliced(start, i - start).trimmed().toString();
        start = i + 1;
        const QString key = SummaryAliasMatcher::key(alias);
        // Duplicates are judged by key, so the first spelling seen is the one kept.
        if (key.isEmpty() || alias.toUtf8().size() > maxAliasBytes || seen.contains(key))
            continue;
        seen.insert(key);
        result.append(alias);
    }
    return result;
}

} // namespace MeetingSummaryPreferences
