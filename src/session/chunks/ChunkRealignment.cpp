#include "session/chunks/ChunkRealignment.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

QStringList foldedWords(const QString& text)
{
    return text.toCaseFolded().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The end of the words of `words` read from character `from` of `text` (which
// must begin a word), or -1 when the text reads otherwise there.
qsizetype matchAt(const GraphemeText& text, qsizetype from, const QStringList& words)
{
    qsizetype at = from;
    for (const QString& word : words) {
        while (at < text.size() && text.isWhitespace(at))
            ++at;
        qsizetype end = at;
        while (end < text.size() && !text.isWhitespace(end))
            ++end;
        if (end == at || text.view(at, end).toString().toCaseFolded() != word)
            return -1;
        at = end;
    }
    return at;
}

} // namespace

bool ChunkRealignment::sameText(const QString& a, const QString& b)
{
    return foldedWords(a) == foldedWords(b);
}

ChunkRealignment::Plan ChunkRealignment::plan(const GraphemeText& text, qsizetype rewind, const QStringList& sources)
{
    Plan plan;
    qsizetype cursor = std::clamp<qsizetype>(rewind, 0, text.size());
    plan.end = cursor;
    qsizetype next = 0;
    while (next < sources.size()) {
        qsizetype start = cursor;
        while (start < text.size() && text.isWhitespace(start))
            ++start;
        bool found = false;
        qsizetype skipped = 0; // characters of the chunks passed over
        for (qsizetype k = next; k < sources.size() && k <= next + lookahead && !found; ++k) {
            const QStringList words = foldedWords(sources[k]);
            if (words.isEmpty()) {
                skipped += sources[k].size();
                continue;
            }
            const qsizetype reach = k == next ? start : std::min(text.size(), start + skipped + slack);
            for (qsizetype f = start; f <= reach && !found; ++f) {
                if (f > start && !text.isWhitespace(f - 1))
                    continue; // only where a word begins
                if (f < text.size() && text.isWhitespace(f))
                    continue;
                const qsizetype end = matchAt(text, f, words);
                // The last word must end there: the text does not run on into it.
                if (end < 0 || (end < text.size() && !text.isWhitespace(end)))
                    continue;
                if (f > start) {
                    // The text in front is the revised text of chunk `next`.
                    if (!text.hasLetterOrNumber(start, f))
                        continue;
                    plan.steps.append({Step::Kind::revise, next, cursor, f});
                }
                const qsizetype to = end < text.size() ? end + 1 : end; // with the space after it
                plan.steps.append({Step::Kind::keep, k, f > start ? f : cursor, to});
                cursor = to;
                next = k + 1;
                found = true;
            }
            skipped += sources[k].size();
        }
        if (!found)
            break;
        plan.end = cursor;
    }
    return plan;
}
