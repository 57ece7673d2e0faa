/*
 * Builds the list the caption views show: the last window chunks with repeated acknowledgements
 * collapsed, and a compact tail of that list.
 */
#include "session/chunks/VisibleChunks.h"

#include "pipeline/text/TranslationText.h"

namespace VisibleChunks {

QList<CaptionChunk> visible(const QList<CaptionChunk>& chunks)
{
    // Start of the window: 0 for 50 chunks, 80 for 200 chunks.
    const qsizetype first = std::max<qsizetype>(chunks.size() - window, 0);
    QList<CaptionChunk> out;
    out.reserve(chunks.size() - first);
    for (qsizetype i = first; i < chunks.size(); ++i) {
        const CaptionChunk& chunk = chunks.at(i);
        if (i > first) {
            // Compared with the chunk directly before, shown or not: a run of
            // the same acknowledgement shows only its first.
            const CaptionChunk& before = chunks.at(i - 1);
            // Seconds from the previous chunk to this one. A negative interval never collapses a
            // chunk.
            const double interval = double(before.createdAt.msecsTo(chunk.createdAt)) / 1000.0;
            if (!chunk.isMarker && !before.isMarker && chunk.translationComplete && before.translationComplete
                && interval >= 0 && interval <= acknowledgementInterval) {
                const auto word = TranslationText::acknowledgement(chunk.en);
                // A chunk is dropped only when both chunks give the same acknowledgement word; a
                // chunk without one is never dropped here.
                if (word && word == TranslationText::acknowledgement(before.en))
                    continue;
            }
        }
        out.append(chunk);
    }
    return out;
}

QList<CaptionChunk> compact(const QList<CaptionChunk>& visible)
{
    if (visible.size() <= compactSize)
        return visible;
    // Keeps the last compactSize entries, for example entries 3 and 4 of five.
    return visible.mid(visible.size() - compactSize);
}

} // namespace VisibleChunks
