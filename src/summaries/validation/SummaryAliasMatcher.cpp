/*
 * Decides whether a transcript segment mentions one of the user's aliases. Both the segment and
 * each alias are first reduced to a key: NFKC-normalised, lower-cased and trimmed. The segment key
 * is then searched for each alias key in turn. Alias keys with a CJK code point are matched as
 * plain substrings. Every other alias key must stand between characters that are not letters,
 * digits or underscores.
 */
#include "summaries/validation/SummaryAliasMatcher.h"

#include <QRegularExpression>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace SummaryAliasMatcher {

namespace {

struct Range {
    char32_t from;
    char32_t to;
};

constexpr Range kCJKRanges[] = {
    {0x3040, 0x30FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xF900, 0xFAFF}, {0xAC00, 0xD7AF}, {0xFF66, 0xFF9F},
};

QString nfkcLower(QStringView text)
{
    // Wraps the view's UTF-16 buffer read-only without copying, so the view must stay alive until
    // normalisation is done, which happens within this call.
    const icu::UnicodeString source(false, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    icu::UnicodeString normalized;
    if (U_SUCCESS(status))
        normalized = nfkc->normalize(source, status);
    // If ICU's NFKC instance or normalisation fails, Qt's own NFKC is used, so the key is still
    // compatibility-folded; for example, a full-width "Ａ" becomes "A".
    if (U_FAILURE(status))
        normalized = icu::UnicodeString(text.toString().normalized(QString::NormalizationForm_KC).utf16());
    // Lower-casing uses the root locale, so no language-specific case rules apply.
    normalized.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(normalized.getBuffer()), normalized.length());
}

} // namespace

bool containsCJK(QStringView text)
{
    // toUcs4 joins surrogate pairs, so each code point is tested once against every range.
    for (const char32_t c : text.toUcs4()) {
        for (const Range& range : kCJKRanges) {
            if (c >= range.from && c <= range.to)
                return true;
        }
    }
    return false;
}

QString key(QStringView text)
{
    // QString::trimmed() removes exactly the Unicode space separators, line and
    // paragraph separators, tab, U+000A–U+000D and U+0085.
    return nfkcLower(text).trimmed();
}

bool givesEvidence(QStringView segmentText, const QStringList& aliases)
{
    const QString text = key(segmentText);
    // An empty or all-whitespace segment can never give evidence.
    if (text.isEmpty())
        return false;
    for (const QString& alias : aliases) {
        const QString aliasKey = key(alias);
        // Aliases that reduce to an empty key are skipped rather than matching everything.
        if (aliasKey.isEmpty())
            continue;
        if (containsCJK(aliasKey)) {
            if (text.contains(aliasKey))
                return true;
            continue;
        }
        // Example: the key "li" matches in "li, please" and "ask li." but not in "lily" or "li_2",
        // because the lookbehind and lookahead reject a neighbouring letter, number or underscore.
        // escape keeps characters such as "." or "+" in an alias literal.
        const QRegularExpression expression(QStringLiteral("(?<![\\p{L}\\p{N}_])")
                                            + QRegularExpression::escape(aliasKey)
                                            + QStringLiteral("(?![\\p{L}\\p{N}_])"));
        if (expression.isValid() && expression.match(text).hasMatch())
            return true;
    }
    return false;
}

} // namespace SummaryAliasMatcher
