/*
 * Cuts the running text into caption chunks along two paths that share doneChars in CaptionState.
 * A timer tick refreshes the pending text and retries failed chunks. It then takes at most one cut
 * from translationCutoff, logs that cut in the source ledger, and appends a chunk only for text
 * with a letter or number. The flush splits the whole uncut tail into TranslationText parts, each
 * its own chunk, which is either translated at once or reported as owed.
 */
#include "session/chunks/ChunkCutter.h"

#include "foundation/Clock.h"
#include "pipeline/text/ChunkTuning.h"
#include "pipeline/text/TranslationText.h"
#include "session/CaptionState.h"
#include "session/chunks/RunningText.h"
#include "session/chunks/TranslationDispatch.h"
#include "session/chunks/TranslationRetries.h"

namespace {
bool hasLetterOrNumber(const QString& text)
{
    for (const char32_t u : text.toUcs4())
        if (QChar::isLetterOrNumber(u))
            return true;
    return false;
}

CaptionChunk newChunk(const QString& en, const QDateTime& now, double uptime)
{
    CaptionChunk chunk;
    chunk.en = en;
    chunk.createdAt = now;
    chunk.timingCreatedAt = uptime;
    return chunk;
}

// The wall-clock time of an uptime `seen` that lies before `uptime` (now).
QDateTime wallTime(const QDateTime& now, double uptime, double seen)
{
    // A negative gap clamps to zero, so a seen time after now yields now; e.g. uptime 10.0 and
    // seen 7.5 give now minus 2500 ms.
    return now.addMSecs(-qint64(std::max(0.0, uptime - seen) * 1000.0));
}
} // namespace

ChunkCutter::ChunkCutter(CaptionState& state, RunningText& text, TranslationDispatch& dispatch,
                         TranslationRetries& retries)
    : m_state(state)
    , m_text(text)
    , m_dispatch(dispatch)
    , m_retries(retries)
{
}

void ChunkCutter::tickChunks()
{
    CaptionState& s = m_state;
    if (!s.running() || s.paused() || s.switchingMeetingLanguage())
        return;
    m_text.refreshPending();
    m_retries.retryFailedChunks();
    if (m_hooks.tick)
        m_hooks.tick();

    const GraphemeText text = m_text.text();
    const qsizetype count = text.size();
    const double now = s.clock().uptime();
    const qsizetype done = s.doneChars();
    const ChunkTuning tuning = ChunkTuning::preset(s.chunkLength());
    PendingTextClock& clock = s.pendingClock();
    const std::optional<double> firstSeen = clock.firstNonWhitespaceSeen();
    // age is how long the oldest uncut non-blank character has waited, and stableFor is how long
    // since the uncut text last changed; each is 0 when the clock has no such time.
    const double age = firstSeen ? now - *firstSeen : 0;
    const double stableFor = clock.changedAt ? now - *clock.changedAt : 0;
    const bool finalized = s.volatileEn().isEmpty();

    // The cutoff is clamped to the text length, and a cut at or before doneChars means nothing is
    // ready this tick.
    const qsizetype cut = std::min(translationCutoff(text, done, tuning, age, stableFor, finalized), count);
    if (cut <= done)
        return;
    const QString piece = RunningText::trimmed(text.view(done, cut)).toString();

    // Whitespace or punctuation alone is consumed without a chunk (and kept in
    // the ledger, so a revision there still rewinds).
    const bool speech = !piece.isEmpty() && text.hasLetterOrNumber(done, cut);
    // The id is drawn before the speech test so that the ledger span carries one even for a cut
    // that gets no chunk.
    const QUuid id = QUuid::createUuid();
    clock.consume(cut - done);
    s.setDoneChars(int(cut));
    s.sourceLedger().spans.push_back({id, done, cut});
    m_text.refreshPending();
    if (!speech)
        return;

    const QDateTime wallNow = s.clock().now();
    CaptionChunk chunk = newChunk(piece, wallNow, now);
    chunk.id = id;
    chunk.timingPendingAt = firstSeen;
    if (firstSeen)
        chunk.heardAt = wallTime(wallNow, now, *firstSeen);
    // The chunk counts as final only if the committed text already covers the whole cut.
    chunk.sourceFinal = m_text.committedChars() >= cut;
    s.appendChunk(chunk);
    if (m_hooks.cut)
        m_hooks.cut(chunk, s.chunks().size() - 1);
    dispatch(id, piece);
}

void ChunkCutter::dispatch(const QUuid& id, const QString& piece)
{
    // At the in-flight limit or while dispatch is held, only the id is queued; the piece text is
    // not kept with it.
    if (m_dispatch.held() || m_state.inflight() >= TranslationDispatch::maxInFlight)
        m_state.translationRetryQueue().enqueue(id);
    else
        m_dispatch.requestTranslation(id, piece);
}

void ChunkCutter::flushPendingTail(bool translate)
{
    CaptionState& s = m_state;
    const GraphemeText text = m_text.text();
    const qsizetype count = text.size();
    const qsizetype start = std::min<qsizetype>(count, s.doneChars());
    const QString rest = RunningText::trimmed(text.view(start)).toString();
    if (!hasLetterOrNumber(rest))
        return;

    const qsizetype committed = m_text.committedChars();
    const QDateTime now = s.clock().now();
    const double uptime = s.clock().uptime();
    // The clock holds the uncut text from doneChars on, as the last refresh saw it.
    const PendingTextClock& clock = s.pendingClock();
    qsizetype offset = start; // where `rest` begins
    // Steps past single-unit horizontal spaces at the start, so that offset tracks where the
    // trimmed rest begins in the text.
    while (offset < count && text.unitLength(offset) == 1 && RunningText::isHorizontalSpace(text.at(offset).front()))
        ++offset;
    const qsizetype shownThrough = m_text.shownThrough();
    for (const QString& part : TranslationText::parts(rest)) {
        const qsizetype partStart = offset;
        offset += GraphemeText(part).size();
        CaptionChunk chunk = newChunk(part, now, uptime);
        chunk.sourceFinal = committed >= offset;
        // seenAt indexes the clock's per-character observations, which start at doneChars; a part
        // outside them gets no heard time.
        const qsizetype seenAt = partStart - s.doneChars();
        if (seenAt >= 0 && seenAt < qsizetype(clock.observed.size()))
            chunk.heardAt = wallTime(now, uptime, clock.observed[std::size_t(seenAt)]);
        s.appendChunk(chunk);
        if (translate)
            m_dispatch.requestTranslation(chunk.id, part);
        else if (partStart < shownThrough && m_hooks.owed)
            m_hooks.owed(chunk.id);
    }
    s.setDoneChars(int(count));
}
