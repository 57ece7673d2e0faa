#include "session/chunks/RunningText.h"

#include "foundation/Clock.h"
#include "session/CaptionState.h"

#include <algorithm>

namespace {
// The first character of `text` that begins at or after UTF-16 offset `units`.
qsizetype charAtUnit(const GraphemeText& text, qsizetype units)
{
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
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}
} // namespace

RunningText::RunningText(CaptionState& state)
    : m_state(state)
{
}

bool RunningText::isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView RunningText::trimmed(QStringView text)
{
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
    if (session == m_session)
        return;
    m_session = session;
    m_committed.clear();
    m_volatile.clear();
    m_text = GraphemeText();
    m_frontUnits = 0;
    m_frontChars = 0;
    m_markedThrough = 0;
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
    m_committed = committed;
    m_volatile = volatileText;
    m_frontUnits = front.size();
    return m_text;
}

qsizetype RunningText::committedChars()
{
    text();
    return m_frontChars;
}

void RunningText::refreshPending()
{
    CaptionState& s = m_state;
    const GraphemeText current = text();
    const TranslationSourceLedger::Reconciliation reconciliation = s.sourceLedger().reconcile(current);
    if (reconciliation.rewind)
        withdraw(reconciliation.removed, *reconciliation.rewind);
    markFinal();

    const qsizetype done = std::clamp<qsizetype>(s.doneChars(), 0, current.size());
    s.setDoneChars(int(done));
    const GraphemeText pending = current.slice(done);
    s.pendingClock().update(pending, s.clock().uptime());

    const QString next = trimmed(pending.units()).toString();
    const QString previous = s.pendingEn();
    if (next == previous)
        return;
    const bool keepsDraft = !next.isEmpty() && (next.startsWith(previous) || previous.startsWith(next));
    if (!keepsDraft)
        s.setPendingDraft({});
    s.setPendingEn(next);
    if (m_pendingHook)
        m_pendingHook(next);
}

void RunningText::withdraw(const QSet<QUuid>& removed, qsizetype rewind)
{
    CaptionState& s = m_state;
    s.setDoneChars(int(rewind));
    if (m_onWithdrawn)
        m_onWithdrawn(removed);
    s.removeChunks(removed);
    s.translationRetryQueue().remove(removed);
    s.pendingClock() = PendingTextClock(); // the uncut text is stamped anew
    m_markedThrough = std::min(m_markedThrough, rewind);
    if (m_withdrawnHook)
        m_withdrawnHook(removed);
}

void RunningText::markFinal()
{
    CaptionState& s = m_state;
    const qsizetype committed = committedChars();
    const auto finalized = s.sourceLedger().finalizedIDs(committed);
    // Only spans that became final since the last call: the walk stops at the
    // first one marked before, so it does not follow the session's length.
    for (auto it = finalized.rbegin(); it != finalized.rend() && it->upper > m_markedThrough; ++it) {
        const qsizetype index = s.chunkIndex(it->id);
        if (index >= 0 && !s.chunkAt(index).sourceFinal)
            s.updateChunk(index, [](CaptionChunk& chunk) { chunk.sourceFinal = true; });
    }
    m_markedThrough = std::max(m_markedThrough, committed);
}

void RunningText::trimCommitted()
{
    CaptionState& s = m_state;
    const qsizetype done = s.doneChars();
    if (!s.volatileEn().isEmpty() || done <= trimAfter)
        return;
    const GraphemeText current = text(); // the committed text alone
    if (current.size() < done)
        return;
    const GraphemeText rest = current.slice(done);
    qsizetype lead = 0;
    while (lead < rest.size() && rest.unitLength(lead) == 1 && isHorizontalSpace(rest.at(lead).front()))
        ++lead;
    const QString kept = trimmed(rest.units()).toString();

    s.setCommittedEn(kept);
    s.setDoneChars(0);
    // The uncut characters keep their first-seen times: only the leading
    // spaces that the trim removed leave the clock.
    s.pendingClock().consume(lead);
    const GraphemeText after = text();
    const qsizetype shrunk = current.size() - after.size();
    s.sourceLedger().trim(shrunk, after);
    m_markedThrough = std::max<qsizetype>(m_markedThrough - shrunk, 0);
}

void RunningText::resetText()
{
    CaptionState& s = m_state;
    s.setCommittedEn({});
    s.setVolatileEn({});
    s.setDoneChars(0);
    s.setPendingEn({});
    s.sourceLedger() = TranslationSourceLedger();
    m_markedThrough = 0;
}
