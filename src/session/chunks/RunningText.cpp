/*
 * Keeps the session's running source text, segmented into characters, and keeps the ledger's spans
 * and the chunks in step with it. text() rebuilds the segmentation from CaptionState's committed
 * and volatile strings only when either changed, and a new session generation drops every cache
 * first. refreshPending() reconciles the ledger with the current text and hands the spans a rewind
 * broke to realign(), which revises, withdraws and re-times chunks; it then marks final spans and
 * recomputes the pending text. trimCommitted() cuts the translated committed prefix, and since
 * m_markedThrough and m_shownThrough are ledger offsets, each rewind or trim lowers or shifts
 * them.
 */
#include "session/chunks/RunningText.h"

#include "foundation/Clock.h"
#include "session/CaptionState.h"
#include "session/chunks/ChunkRealignment.h"

#include <algorithm>

namespace {
// The first character of `text` that begins at or after UTF-16 offset `units`.
qsizetype charAtUnit(const GraphemeText& text, qsizetype units)
{
    // Lower-bound binary search over the non-decreasing unit offsets: for characters "a", a
    // two-unit emoji and "b" (offsets 0, 1, 3), units 2 gives 2, and a value past the last offset
    // gives text.size().
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (text.unitOffset(mid) < units)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

bool sameText(const QString& a, const QString& b)
{
    // Sizes are compared first; two strings sharing one buffer are taken as equal without
    // comparing their characters.
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

// On screen with a translation, finished or streaming.
bool shownTranslated(const CaptionChunk& chunk)
{
    // A streamed but unfinished translation counts as shown; text that begins with QChar 0x26A0
    // does not count as a translation.
    return chunk.translationComplete || (!chunk.zh.isEmpty() && !chunk.zh.startsWith(QChar(0x26A0)));
}
} // namespace

RunningText::RunningText(CaptionState& state)
    : m_state(state)
{
}

bool RunningText::isHorizontalSpace(QChar c)
{
    // The tab is listed separately because it is not in the Zs category; line breaks are neither.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView RunningText::trimmed(QStringView text)
{
    // An all-space input leaves begin equal to end and gives an empty view.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}

void RunningText::syncSession()
{
    const quint64 session = m_state.runtime().sessionGen.current();
    // Only a change of session generation resets the caches, so a new session never patches the
    // previous session's segmented text.
    if (session == m_session)
        return;
    m_session = session;
    m_committed.clear();
    m_volatile.clear();
    m_text = GraphemeText();
    m_frontUnits = 0;
    m_frontChars = 0;
    m_markedThrough = 0;
    m_shownThrough = 0;
}

const GraphemeText& RunningText::text()
{
    syncSession();
    const QString committed = m_state.committedEn();
    const QString volatileText = m_state.volatileEn();
    const bool committedSame = sameText(committed, m_committed);
    if (committedSame && sameText(volatileText, m_volatile))
        return m_text;

    // committed, one space, volatile; spaces and tabs trimmed at both ends.
    QStringView front(committed);
    // Leading spaces of the committed part always go; its trailing spaces are trimmed only when no
    // hypothesis follows. Example: committed "  Hi", volatile " there " gives "Hi there".
    while (!front.isEmpty() && isHorizontalSpace(front.front()))
        front = front.sliced(1);
    const QStringView hypothesis = trimmed(volatileText);
    QString tail;
    if (hypothesis.isEmpty()) {
        front = trimmed(front);
    } else if (front.isEmpty()) {
        tail = hypothesis.toString();
    } else {
        tail.reserve(hypothesis.size() + 1);
        tail.append(u' ');
        tail.append(hypothesis);
    }

    // The committed text only grows between trims: keep what both revisions share.
    const bool appended = !committedSame && committed.size() > m_committed.size() && !m_committed.isEmpty()
        && QStringView(committed).first(m_committed.size()) == m_committed
        && !isHorizontalSpace(committed.front());
    if ((committedSame || appended) && !m_text.isEmpty()) {
        // The reused prefix is capped at the new front's length: with the same committed text but
        // a vanished hypothesis, the front loses its trailing spaces and is shorter than before.
        const qsizetype keep = std::min(m_frontUnits, front.size());
        QString rest = front.sliced(keep).toString();
        rest += tail;
        m_text = m_text.withTail(keep, rest);
    } else {
        QString all = front.toString();
        all += tail;
        m_text = GraphemeText(all);
    }
    // The committed part's character count changes only with its length
    // (a binary search over a long text touches memory all over it).
    if (!(committedSame && m_frontUnits == front.size()) || m_frontChars == 0)
        m_frontChars = charAtUnit(m_text, front.size());
    // These inputs are what the next call compares against; they are recorded after m_text so a
    // failed rebuild is never taken as current.
    m_committed = committed;
    m_volatile = volatileText;
    m_frontUnits = front.size();
    return m_text;
}

qsizetype RunningText::committedChars()
{
    // Calls text() so the count matches the committed part as it stands now.
    text();
    return m_frontChars;
}

void RunningText::refreshPending()
{
    CaptionState& s = m_state;
    // Held by value because markFinal() calls text() again and may rebuild m_text.
    const GraphemeText current = text();
    TranslationSourceLedger& ledger = s.sourceLedger();
    // The spans are copied before reconcile(), because the spans it drops are read afterwards as
    // the tail of the old list past the new length.
    const std::vector<TranslationSourceLedger::Span> spansBefore = ledger.spans;
    const qsizetype sourceBefore = ledger.source.size();
    const qsizetype doneBefore = s.doneChars();
    const TranslationSourceLedger::Reconciliation reconciliation = ledger.reconcile(current);
    if (reconciliation.rewind) {
        const std::span<const TranslationSourceLedger::Span> broken(spansBefore.data() + ledger.spans.size(),
                                                                     spansBefore.size() - ledger.spans.size());
        realign(current, *reconciliation.rewind, broken, sourceBefore, doneBefore);
    }
    markFinal();

    // The cut position is kept inside the current text: done 120 over a text of 100 characters
    // becomes 100 and leaves no pending text.
    const qsizetype done = std::clamp<qsizetype>(s.doneChars(), 0, current.size());
    s.setDoneChars(int(done));
    const GraphemeText pending = current.slice(done);
    s.pendingClock().update(pending, s.clock().uptime());

    const QString next = trimmed(pending.units()).toString();
    const QString previous = s.pendingEn();
    if (next == previous)
        return;
    // The draft survives only when the new pending text extends or shortens the old one: "the cat"
    // after "the" keeps it; "a dog" after "the" clears it.
    const bool keepsDraft = !next.isEmpty() && (next.startsWith(previous) || previous.startsWith(next));
    if (!keepsDraft)
        s.setPendingDraft({});
    s.setPendingEn(next);
    if (m_pendingHook)
        m_pendingHook(next);
}

void RunningText::realign(const GraphemeText& current, qsizetype rewind,
                          std::span<const TranslationSourceLedger::Span> broken, qsizetype sourceBefore,
                          qsizetype doneBefore)
{
    // Rewinds the cut position to the end of the chunks ChunkRealignment keeps, revises one chunk
    // in place when the plan says so, withdraws the rest and rebuilds the pending clock so uncut
    // characters keep their first-seen times.
    CaptionState& s = m_state;
    const double now = s.clock().uptime();

    // The broken chunks (a cut of punctuation alone has a span but no chunk).
    QList<QUuid> ids;
    QStringList sources;
    // Spans whose chunk is gone are skipped here, so step.chunk indexes ids and sources, not
    // broken.
    for (const TranslationSourceLedger::Span& span : broken) {
        const qsizetype index = s.chunkIndex(span.id);
        if (index < 0)
            continue;
        ids << span.id;
        sources << s.chunkAt(index).en;
    }
    const ChunkRealignment::Plan plan = ChunkRealignment::plan(current, rewind, sources);

    QSet<QUuid> kept;
    QList<std::pair<QUuid, QString>> revised;
    for (const ChunkRealignment::Step& step : plan.steps) {
        const QUuid& id = ids[step.chunk];
        // Kept and revised chunks get their spans back in the ledger, with offsets in the revised
        // text.
        s.sourceLedger().spans.push_back({id, step.from, step.to});
        kept.insert(id);
        if (step.kind == ChunkRealignment::Step::Kind::revise)
            revised.append({id, trimmed(current.view(step.from, step.to)).toString()});
    }
    QSet<QUuid> withdrawn;
    std::optional<double> firstSeen; // of the first withdrawn words
    qsizetype shownEnd = -1;         // where withdrawn translated text ended
    // Every broken span the plan did not keep is withdrawn, even one without a chunk; only spans
    // with a chunk feed firstSeen and shownEnd.
    for (const TranslationSourceLedger::Span& span : broken) {
        if (kept.contains(span.id))
            continue;
        withdrawn.insert(span.id);
        const qsizetype index = s.chunkIndex(span.id);
        if (index < 0)
            continue;
        const CaptionChunk& chunk = s.chunkAt(index);
        if (!firstSeen)
            firstSeen = chunk.timingPendingAt.value_or(chunk.timingCreatedAt);
        if (shownTranslated(chunk))
            shownEnd = span.upper;
    }
    // Example: the source shrank from 100 to 96 characters, so shift is -4 and a withdrawn
    // translated span that ended at 80 now ends at 76.
    const qsizetype shift = current.size() - sourceBefore; // how much the revision moved the text after it
    if (shownEnd >= 0)
        m_shownThrough = std::max({m_shownThrough, plan.end, std::min(current.size(), shownEnd + shift)});

    s.setDoneChars(int(plan.end));
    // Each revised id came from a chunk found above, and nothing is removed before withdraw(), so
    // its index is valid; shown is read before the update clears zh.
    for (const auto& [id, text] : revised) {
        const qsizetype index = s.chunkIndex(id);
        const bool shown = shownTranslated(s.chunkAt(index));
        s.updateChunk(index, [&text](CaptionChunk& chunk) {
            chunk.en = text;
            chunk.zh.clear();
            chunk.isDraft = false;
            chunk.translationComplete = false;
            chunk.previousSource.reset();
            chunk.translationAttempts = 0;
            chunk.retryAfter = CaptionChunk::distantPast();
        });
        if (m_onRevised)
            m_onRevised(id, text, shown);
    }
    // Withdrawal comes after the revisions, so the set handed to the handler holds only chunks
    // that disappear.
    withdraw(withdrawn);

    // The uncut text keeps the times its characters were first seen: what the
    // withdrawn chunks held from when their words were heard, what was uncut
    // before from the old clock.
    const PendingTextClock old = s.pendingClock();
    PendingTextClock clock;
    clock.characters = current.slice(plan.end);
    clock.observed.resize(std::size_t(clock.characters.size()), now);
    // Example: doneBefore 50, shift +3, plan.end 40 gives oldFrom 53: characters 40 to 52 take
    // firstSeen, those from 53 take the old times, and any beyond the old clock take now.
    const qsizetype oldFrom = doneBefore + shift; // where the old uncut text now begins
    for (qsizetype i = 0; i < clock.characters.size(); ++i) {
        const qsizetype at = plan.end + i;
        const qsizetype inOld = at - oldFrom;
        if (inOld >= 0 && inOld < qsizetype(old.observed.size()))
            clock.observed[std::size_t(i)] = old.observed[std::size_t(inOld)];
        else if (at < oldFrom && firstSeen)
            clock.observed[std::size_t(i)] = *firstSeen;
    }
    if (!clock.characters.isEmpty())
        clock.changedAt = now;
    s.pendingClock() = clock;
    // Lowered to the rewind so markFinal() walks the re-added spans again.
    m_markedThrough = std::min(m_markedThrough, rewind);

    QSet<QUuid> changed = withdrawn;
    for (const auto& entry : revised)
        changed.insert(entry.first);
    if (m_withdrawnHook && !changed.isEmpty())
        m_withdrawnHook(changed);
}

void RunningText::withdraw(const QSet<QUuid>& removed)
{
    CaptionState& s = m_state;
    if (removed.isEmpty())
        return;
    // The handler runs before the chunks are removed, so it can still cancel their requests by id.
    if (m_onWithdrawn)
        m_onWithdrawn(removed);
    s.removeChunks(removed);
    s.translationRetryQueue().remove(removed);
}

void RunningText::markFinal()
{
    CaptionState& s = m_state;
    const qsizetype committed = committedChars();
    // The walk runs from the last finalized span backwards and stops at the first span whose end
    // is at or before m_markedThrough.
    const auto finalized = s.sourceLedger().finalizedIDs(committed);
    // Only spans that became final since the last call: the walk stops at the
    // first one marked before, so it does not follow the session's length.
    for (auto it = finalized.rbegin(); it != finalized.rend() && it->upper > m_markedThrough; ++it) {
        const qsizetype index = s.chunkIndex(it->id);
        if (index >= 0 && !s.chunkAt(index).sourceFinal)
            s.updateChunk(index, [](CaptionChunk& chunk) { chunk.sourceFinal = true; });
    }
    // Never lowered here; only realign() and trimCommitted() lower it.
    m_markedThrough = std::max(m_markedThrough, committed);
}

void RunningText::trimCommitted()
{
    CaptionState& s = m_state;
    const qsizetype done = s.doneChars();
    // Trims only with no hypothesis, so text() is the committed part alone, and only once more
    // than trimAfter characters are cut.
    if (!s.volatileEn().isEmpty() || done <= trimAfter)
        return;
    const GraphemeText current = text(); // the committed text alone
    // A cut position beyond the text leaves everything as it is.
    if (current.size() < done)
        return;
    const GraphemeText rest = current.slice(done);
    qsizetype lead = 0;
    // Counts the single-unit space characters at the start of the kept text; they are the
    // characters the trim removes besides the cut ones.
    while (lead < rest.size() && rest.unitLength(lead) == 1 && isHorizontalSpace(rest.at(lead).front()))
        ++lead;
    const QString kept = trimmed(rest.units()).toString();

    s.setCommittedEn(kept);
    s.setDoneChars(0);
    // The uncut characters keep their first-seen times: only the leading
    // spaces that the trim removed leave the clock.
    s.pendingClock().consume(lead);
    const GraphemeText after = text();
    // Example: a text of 2600 characters, done 2500 and one leading space leave 99 characters, so
    // shrunk is 2501 and every ledger offset moves down by that.
    const qsizetype shrunk = current.size() - after.size();
    s.sourceLedger().trim(shrunk, after);
    m_markedThrough = std::max<qsizetype>(m_markedThrough - shrunk, 0);
    m_shownThrough = std::max<qsizetype>(m_shownThrough - shrunk, 0);
}

void RunningText::resetText()
{
    CaptionState& s = m_state;
    // m_text is not touched: the next text() sees changed strings, and an empty committed part is
    // never taken as appended, so the text is rebuilt from scratch.
    s.setCommittedEn({});
    s.setVolatileEn({});
    s.setDoneChars(0);
    s.setPendingEn({});
    s.sourceLedger() = TranslationSourceLedger();
    m_markedThrough = 0;
    m_shownThrough = 0;
}
