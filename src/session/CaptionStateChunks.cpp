// The session object's caption text flow: its operations go to SessionCore's
// ChunkFlow; the chunk list is changed in place.
#include "session/CaptionState.h"
#include "session/chunks/VisibleChunks.h"
#include "session/lifecycle/SessionCore.h"

// Passes the caption text, cutting, retry and translation-dispatch calls to the matching part of
// the core's chunk flow, and keeps the chunk list itself: visible and compact views, appending,
// lookup by id, in-place edits and removal. Appending always emits chunksChanged, while editing
// and removing emit it only when the list changed.
QString CaptionState::fullText()
{
    return core().chunkFlow().text().fullText();
}

void CaptionState::refreshPending()
{
    core().chunkFlow().text().refreshPending();
}

void CaptionState::trimCommitted()
{
    core().chunkFlow().text().trimCommitted();
}

void CaptionState::tickChunks()
{
    core().chunkFlow().cutter().tickChunks();
}

void CaptionState::flushPendingTail(bool translate)
{
    core().chunkFlow().cutter().flushPendingTail(translate);
}

void CaptionState::retryFailedChunks()
{
    core().chunkFlow().retries().retryFailedChunks();
}

void CaptionState::requestTranslation(const QUuid& id, const QString& text)
{
    core().chunkFlow().dispatch().requestTranslation(id, text);
}

void CaptionState::handleFailure(const TranslateFailure& failure)
{
    core().chunkFlow().retries().handleFailure(failure);
}

QList<CaptionChunk> CaptionState::visibleCaptionChunks() const
{
    return VisibleChunks::visible(m_chunks);
}

QList<CaptionChunk> CaptionState::compactCaptionChunks() const
{
    // The compact view is built from the visible one, so a chunk that VisibleChunks::visible drops
    // never reaches it.
    return VisibleChunks::compact(visibleCaptionChunks());
}

void CaptionState::appendChunk(const CaptionChunk& chunk)
{
    m_chunks.append(chunk);
    Q_EMIT chunksChanged();
}

qsizetype CaptionState::chunkIndex(const QUuid& id) const
{
    // Searches from the newest end, so with a repeated id the last match wins; a miss gives -1,
    // which updateChunk treats as out of range.
    for (qsizetype i = m_chunks.size() - 1; i >= 0; --i)
        if (m_chunks.at(i).id == id)
            return i;
    return -1;
}

void CaptionState::updateChunk(qsizetype index, const std::function<void(CaptionChunk&)>& change)
{
    if (index < 0 || index >= m_chunks.size())
        return;
    CaptionChunk& chunk = m_chunks[index];
    // The callback edits the stored chunk directly; this copy lets the comparison skip the signal
    // when nothing changed.
    const CaptionChunk before = chunk;
    change(chunk);
    if (!(chunk == before))
        Q_EMIT chunksChanged();
}

void CaptionState::removeChunks(const QSet<QUuid>& ids)
{
    // Withdrawn chunks are the newest ones: the walk stops once all are found.
    qsizetype left = ids.size();
    bool removed = false;
    // Walking backward keeps the unvisited indices valid after removeAt; an empty set stops at
    // once and emits nothing.
    for (qsizetype i = m_chunks.size() - 1; i >= 0 && left > 0; --i) {
        if (ids.contains(m_chunks.at(i).id)) {
            m_chunks.removeAt(i);
            --left;
            removed = true;
        }
    }
    if (removed)
        Q_EMIT chunksChanged();
}
