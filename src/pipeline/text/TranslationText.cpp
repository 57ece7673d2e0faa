/*
 * Implements the shared text rules on grapheme texts. acknowledgement() lower-cases with ICU and
 * checks the words against the fixed list, and repeatedAcknowledgement() builds on it. parts()
 * calls prefixEnd() repeatedly to cut pieces, and context() takes the last of them.
 */
#include "pipeline/text/TranslationText.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>

namespace TranslationText {

const QStringList& acknowledgementWords()
{
    static const QStringList words = {
        QStringLiteral("yes"), QStringLiteral("yeah"), QStringLiteral("yep"), QStringLiteral("ok"),
        QStringLiteral("okay"), QStringLiteral("はい"), QStringLiteral("うん"), QStringLiteral("好"),
        QStringLiteral("好的"), QStringLiteral("嗯"), QStringLiteral("네"), QStringLiteral("예"),
    };
    return words;
}

namespace {

// Unicode default lower-case mapping, independent of the user's locale.
QString lowerCased(const QString& text)
{
    // QString and ICU both hold UTF-16 units, so the buffer is passed in as it is and read back
    // the same way.
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    s.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace

std::optional<QString> acknowledgement(const QString& text)
{
    const GraphemeText lower(lowerCased(text));
    QStringView first;
    bool haveFirst = false;
    qsizetype wordStart = 0;
    // Looping up to size() inclusive lets the end of the text close the last word. Whitespace and
    // punctuation both separate words, so "ok, ok!" yields two equal words.
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        if (i < lower.size() && !lower.isWhitespace(i) && !lower.isPunctuation(i))
            continue;
        if (i > wordStart) {
            const QStringView word = lower.view(wordStart, i);
            if (!haveFirst) {
                if (!acknowledgementWords().contains(word))
                    return std::nullopt;
                first = word;
                haveFirst = true;
            } else if (word != first) {
                return std::nullopt;
            }
        }
        // Each separator starts the next word after itself; runs of separators leave empty words,
        // which are skipped.
        wordStart = i + 1;
    }
    // The question check looks at the original text for '?' and the full-width '？', because the
    // word scan treated punctuation only as a separator.
    if (!haveFirst || text.contains(u'?') || text.contains(u'？'))
        return std::nullopt;
    return first.toString();
}

bool repeatedAcknowledgement(const QString& text, const QString& previous, double interval)
{
    if (!(interval >= 0.0 && interval <= 4.0)) // also false for NaN
        return false;
    const auto a = acknowledgement(text);
    if (!a)
        return false;
    const auto b = acknowledgement(previous);
    return b && *a == *b;
}

qsizetype prefixEnd(const GraphemeText& text, qsizetype start, qsizetype limit)
{
    const qsizetype end = text.size();
    if (start >= end)
        return start;
    start = std::max<qsizetype>(start, 0);
    qsizetype total = 0;
    qsizetype lastBreak = -1;
    qsizetype i = start;
    for (; i < end; ++i) {
        // Lengths add up in UTF-16 units, and a whitespace within budget marks a break just after
        // it. With limit 5 on "ab cdef", the scan stops at 'e' (total 6) and returns 3, after the
        // space.
        total += text.unitLength(i);
        if (total > limit)
            break;
        if (text.isWhitespace(i))
            lastBreak = i + 1;
    }
    // Reaching the end returns the end without backing up to a break, so the final piece may end
    // in a non-space.
    if (i == end)
        return end;
    return lastBreak >= 0 ? lastBreak : i;
}

QStringList parts(const GraphemeText& whole)
{
    QStringList pieces;
    GraphemeText text = whole;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype d = prefixEnd(text, pos, partLimit);
        if (d > pos) {
            pieces.append(text.mid(pos, d));
            pos = d;
            continue;
        }
        // One character wider than the limit: take whole code points up to it.
        const QStringView rest = text.view(pos);
        qsizetype units = 0;
        while (units < rest.size()) {
            const qsizetype w = (rest.at(units).isHighSurrogate() && units + 1 < rest.size()
                                 && rest.at(units + 1).isLowSurrogate()) ? 2 : 1;
            if (units + w > partLimit)
                break;
            units += w;
        }
        pieces.append(rest.first(units).toString());
        text = GraphemeText(rest.sliced(units).toString());
        pos = 0;
    }
    pieces.removeIf([](const QString& piece) { return piece.trimmed().isEmpty(); });
    return pieces;
}

QStringList parts(const QString& text)
{
    return parts(GraphemeText(text));
}

qsizetype translationCap(qsizetype sourceLength)
{
    return std::max(translationCapFloor, translationCapMultiple * std::max<qsizetype>(sourceLength, 0));
}

QString context(const QString& text)
{
    const QStringList pieces = parts(text);
    return pieces.isEmpty() ? QString() : pieces.last();
}

} // namespace TranslationText
