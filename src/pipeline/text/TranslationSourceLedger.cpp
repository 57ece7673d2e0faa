/*
 * Maps cut chunks to character spans of the running text. reconcile() compares each revision with
 * the last one and drops spans from the first broken one on. finalizedIDs() reports spans and
 * records the final boundary that reconcile() trusts, and trim() shifts everything when the front
 * is removed.
 */
#include "pipeline/text/TranslationSourceLedger.h"

#include <algorithm>

TranslationSourceLedger::Reconciliation TranslationSourceLedger::reconcile(const GraphemeText& newSource)
{
    const GraphemeText old = source;
    // The committed text's last character is compared again: text appended after
    // it can still join it (a prepended sign such as U+0600 takes the next space).
    const qsizetype trusted = std::max<qsizetype>(std::min({finalizedThrough, old.size(), newSource.size()}) - 1, 0);
    const qsizetype p = old.commonPrefix(newSource, trusted);
    source = newSource;
    if (spans.empty())
        return {};

    // Spans ending before p are untouched by the revision.
    auto it = std::partition_point(spans.begin(), spans.end(), [p](const Span& s) { return s.upper < p; });
    for (; it != spans.end(); ++it) {
        bool broken = p < it->upper;
        // A span ending exactly at p survives a changed continuation only when its end is final,
        // its last character is punctuation, or what now follows is neither a letter, a number nor
        // whitespace. For example, a span "Hi" now followed by "s" breaks.
        if (!broken && p == it->upper && p > 0 && p < newSource.size() && finalizedThrough < p) {
            broken = !old.isPunctuation(p - 1)
                && (newSource.isLetterOrNumber(p) || newSource.isWhitespace(p));
        }
        if (broken)
            break;
    }
    if (it == spans.end())
        return {};

    Reconciliation result;
    result.rewind = it->lower;
    for (auto r = it; r != spans.end(); ++r)
        result.removed.insert(r->id);
    spans.erase(it, spans.end());
    return result;
}

std::span<const TranslationSourceLedger::Span> TranslationSourceLedger::finalizedIDs(qsizetype offset)
{
    finalizedThrough = offset;
    const auto end = std::partition_point(spans.begin(), spans.end(),
                                          [offset](const Span& s) { return s.upper <= offset; });
    return {spans.data(), size_t(end - spans.begin())};
}

void TranslationSourceLedger::trim(qsizetype count, const GraphemeText& newSource)
{
    count = std::max<qsizetype>(count, 0);
    std::erase_if(spans, [count](const Span& s) { return s.upper <= count; });
    for (Span& s : spans) {
        s.lower = std::max<qsizetype>(s.lower - count, 0);
        s.upper -= count;
    }
    finalizedThrough = std::max<qsizetype>(finalizedThrough - count, 0);
    source = newSource;
}
