/*
 * Picks the offset up to which a growing transcript may be cut into the next caption chunk, from
 * pure inputs and one threshold table. boundaryAt() finds sentence ends, and cutByPunctuation()
 * takes the furthest one past `done` or else a late clause mark. sentenceCutoff() applies that to
 * the whole text. translationCutoff() bounds it by a hard end from TranslationText::prefixEnd(),
 * then falls back to flushing settled text and to a forced step.
 */
#include "pipeline/text/ChunkTuning.h"

#include "pipeline/text/TranslationText.h"

#include <algorithm>

ChunkTuning ChunkTuning::shortChunks()
{
    // Fields in declaration order. Both sentence minimums are 0 here, so the short-piece wait in
    // translationCutoff() never applies.
    return {20, 8, 12, 6, 24, 32, 1.2, 0, 0};
}

ChunkTuning ChunkTuning::mediumChunks()
{
    return {30, 14, 18, 9, 32, 48, 1.3, 6, 14};
}

ChunkTuning ChunkTuning::longChunks()
{
    return {70, 36, 40, 20, 56, 96, 2.0, 14, 36};
}

ChunkTuning ChunkTuning::preset(QStringView chunkLength)
{
    if (chunkLength == u"short")
        return shortChunks();
    if (chunkLength == u"long")
        return longChunks();
    return mediumChunks();
}

double ChunkTuning::flushStableSeconds() const
{
    // Medium (settle 1.3) gives max(2.0, 2.0) = 2.0 s; long (settle 2.0) gives 2.7 s.
    return std::max(settleSeconds + 0.7, 2.0);
}

double ChunkTuning::flushAgeSeconds() const
{
    // Medium gives max(2.6, 4.0) = 4.0 s; long gives 4.0 s as well.
    return std::max(2.0 * settleSeconds, 4.0);
}

bool isSpacelessScript(QStringView text)
{
    qsizetype cjk = 0;
    qsizetype latin = 0;
    for (qsizetype k = 0; k < text.size(); ++k) {
        char32_t c = text.at(k).unicode();
        // A surrogate pair is decoded to one code point, so its halves are never tested as two
        // units.
        if (QChar::isHighSurrogate(c) && k + 1 < text.size() && text.at(k + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++k).unicode());
        if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
            || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xFF66 && c <= 0xFF9F))
            ++cjk;
        else if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))
            ++latin;
    }
    // Only ASCII letters count against CJK, and a tie goes to spaceless: "日本 ab" has 2 of each and
    // yields true.
    return cjk > 0 && cjk >= latin;
}

namespace {

bool isCjkSentenceEnd(const GraphemeText& t, qsizetype i)
{
    return t.is(i, u'。') || t.is(i, u'！') || t.is(i, u'？') || t.is(i, u'．');
}

bool isCjkClauseEnd(const GraphemeText& t, qsizetype i)
{
    return t.is(i, u'、') || t.is(i, u'，') || t.is(i, u'；') || t.is(i, u'：') || t.is(i, u'」')
        || t.is(i, u'』') || t.is(i, u'）');
}

bool isLatinSentenceMark(const GraphemeText& t, qsizetype i)
{
    return t.is(i, u'.') || t.is(i, u'!') || t.is(i, u'?');
}

bool isCloser(const GraphemeText& t, qsizetype i)
{
    return t.is(i, u'"') || t.is(i, u'\'') || t.is(i, u')') || t.is(i, u']');
}

bool isLatinClauseMark(const GraphemeText& t, qsizetype i)
{
    return t.is(i, u',') || t.is(i, u';') || t.is(i, u':') || t.is(i, u'—');
}

// Where the character at `i` lets a sentence end, or -1. Only the first `n`
// characters of `t` count as the text.
qsizetype boundaryAt(const GraphemeText& t, qsizetype n, qsizetype i)
{
    // An ellipsis ends a sentence at the end of the text, before a space, or before a non-ASCII
    // character such as a following ideograph.
    if (t.is(i, u'…')) {
        if (i + 1 == n || t.is(i + 1, u' ') || !t.isAscii(i + 1))
            return i + 1;
        return -1;
    }
    // Closers after the mark are skipped, and the boundary is the following space, which stays
    // uncut. So `Hi." Then` gives 4, and "3.5" gives -1, so decimals never split.
    if (isLatinSentenceMark(t, i)) {
        qsizetype j = i + 1;
        while (j < n && isCloser(t, j))
            ++j;
        if (j == n)
            return n;
        return t.is(j, u' ') ? j : -1;
    }
    if (isCjkSentenceEnd(t, i))
        return i + 1;
    return -1;
}

// The punctuation rule over the first `n` characters of `t`. Marks are scanned
// from `scanFrom`; a boundary lies after its mark, so scanning from a little
// before `done` finds every boundary beyond it.
qsizetype cutByPunctuation(const GraphemeText& t, qsizetype n, qsizetype done, const ChunkTuning& tuning,
                           qsizetype scanFrom)
{
    // Each later boundary overwrites the earlier ones, so the furthest boundary in range is kept.
    qsizetype result = 0;
    for (qsizetype i = scanFrom; i < n; ++i) {
        const qsizetype b = boundaryAt(t, n, i);
        if (b >= 0)
            result = b;
    }
    if (result > done)
        return result;

    const qsizetype uncut = n - done;
    if (uncut > tuning.clauseTriggerChars) {
        // Only the last Latin clause mark followed by a space is tried; if its piece is too short,
        // the rule gives up rather than look further back. With done 0 and a comma at 20, the
        // length is 22, which exceeds medium's 14, so the cut is at 22.
        for (qsizetype i = n - 2; i >= done; --i) {
            if (isLatinClauseMark(t, i) && t.is(i + 1, u' ')) {
                const qsizetype length = i - done + 2;
                if (length > tuning.clauseMinChars)
                    return done + length;
                break;
            }
        }
    }
    if (uncut > tuning.cjkClauseTriggerChars) {
        for (qsizetype i = n - 1; i >= done; --i) {
            if (isCjkClauseEnd(t, i)) {
                const qsizetype length = i - done + 1;
                if (length > tuning.cjkClauseMinChars)
                    return done + length;
                break;
            }
        }
    }
    // A value not above `done` here means that punctuation allows no cut.
    return result;
}

} // namespace

qsizetype sentenceCutoff(const GraphemeText& text, qsizetype doneChars, const ChunkTuning& tuning)
{
    const qsizetype n = text.size();
    return cutByPunctuation(text, n, std::clamp<qsizetype>(doneChars, 0, n), tuning, 0);
}

qsizetype translationCutoff(const GraphemeText& text, qsizetype doneChars, const ChunkTuning& tuning,
                           double age, double stableFor, bool finalized)
{
    const qsizetype count = text.size();
    const qsizetype start = std::clamp<qsizetype>(doneChars, 0, count);
    bool hasWords = false;
    for (qsizetype i = start; i < count && !hasWords; ++i)
        hasWords = text.isLetterOrNumber(i);
    if (!hasWords)
        return start;

    const bool spaceless = isSpacelessScript(text.view(start, count));
    qsizetype hardEnd = TranslationText::prefixEnd(text, start, TranslationText::partLimit);
    if (hardEnd <= start)
        hardEnd = std::min(count, start + 1);

    // A mark just before `start`, with the closers after it, can still put a
    // boundary beyond `start`; anything earlier cannot.
    qsizetype scanFrom = start;
    // Example: '.' at 3 and '"' at 4 with start 4 gives scanFrom 3. boundaryAt(3) skips the closer
    // and returns the space at 5, which is past start.
    while (scanFrom > 0 && isCloser(text, scanFrom - 1))
        --scanFrom;
    scanFrom = std::max<qsizetype>(scanFrom - 1, 0);

    // `n` is the hard end, so marks past it are unseen, and closers that run up to it count as a
    // boundary there.
    const qsizetype o = cutByPunctuation(text, hardEnd, start, tuning, scanFrom);
    if (o > start) {
        const int minChars = spaceless ? tuning.spacelessSentenceMinChars : tuning.spacedSentenceMinChars;
        // `count - 1` also covers a text that ends in the space boundaryAt() stops before.
        if (o - start < minChars && o >= count - 1 && age < tuning.settleSeconds)
            return start; // more speech may still extend this short piece
        return o;
    }

    // Medium flushes the uncut text to the hard end once it has been stable for 2 s and is either
    // final or at least 4 s old.
    if (stableFor >= tuning.flushStableSeconds() && (finalized || age >= tuning.flushAgeSeconds()))
        return hardEnd;

    if (spaceless)
        return count - start > tuning.spacelessStepChars ? start + tuning.spacelessStepChars : start;

    if (count - start <= tuning.spacedStepChars)
        return start;
    // Medium looks back from start + 64 (or the hard end if nearer) for the last whitespace.
    // Without one, it cuts at the hard end only when that falls short of the text.
    const qsizetype u = std::min<qsizetype>(hardEnd, start + tuning.spacedStepChars + 16);
    for (qsizetype i = u - 1; i >= start; --i) {
        if (text.isWhitespace(i))
            return i + 1;
    }
    return hardEnd < count ? hardEnd : start;
}
