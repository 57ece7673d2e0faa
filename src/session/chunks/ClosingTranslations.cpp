/*
 * Tracks the chunks a closing session still needs translated, sends them directly and waits for
 * their answers with a bounded poll. pending() picks incomplete chunks whose zh text is non-empty
 * without the leading marker character, or that were marked owed. send() remembers what it sent,
 * so inFlight() can check those ids against the active attempts. A deadline set by finishBy
 * tightens the bound that settled() recomputes on each turn.
 */
#include "session/chunks/ClosingTranslations.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "session/CaptionState.h"
#include "session/chunks/ClosingWaitBound.h"
#include "session/chunks/TranslationDispatch.h"

#include <cmath>

ClosingTranslations::ClosingTranslations(CaptionState& state, TranslationDispatch& dispatch)
    : m_state(state)
    , m_dispatch(dispatch)
{
}

void ClosingTranslations::clear()
{
    m_owed.clear();
    m_sent.clear();
    m_deadline.reset();
}

void ClosingTranslations::finishBy(double uptime)
{
    // Keeps the earliest deadline: e.g. finishBy(12.0) then finishBy(15.0) leaves 12.0.
    if (!m_deadline || uptime < *m_deadline)
        m_deadline = uptime;
}

QList<QUuid> ClosingTranslations::pending() const
{
    QList<QUuid> out;
    for (const CaptionChunk& chunk : m_state.chunks()) {
        if (chunk.isMarker || chunk.translationComplete || chunk.en.trimmed().isEmpty())
            continue;
        const bool streamed = !chunk.zh.isEmpty() && !chunk.zh.startsWith(QChar(0x26A0));
        if (streamed || m_owed.contains(chunk.id))
            out << chunk.id;
    }
    return out;
}

qsizetype ClosingTranslations::send()
{
    m_sent.clear();
    if (m_dispatch.held())
        return 0; // signed out or rate limited: the record goes without them
    for (const QUuid& id : pending()) {
        const qsizetype index = m_state.chunkIndex(id);
        if (index < 0)
            continue;
        m_dispatch.sendNow(id, m_state.chunkAt(index).en);
        m_sent << id;
    }
    // Owed marks are cleared after the pass, including marks for ids whose chunk no longer exists.
    m_owed.clear();
    return m_sent.size();
}

bool ClosingTranslations::inFlight() const
{
    const auto& attempts = m_state.activeTranslationAttempts();
    for (const QUuid& id : m_sent)
        if (attempts.contains(id))
            return true;
    return false;
}

QCoro::Task<> ClosingTranslations::settled(std::chrono::milliseconds within)
{
    Clock& clock = m_state.clock();
    const double started = clock.uptime();
    while (inFlight()) {
        // Read on every turn: a shutdown may set the deadline while this waits.
        std::optional<std::chrono::milliseconds> timeLeft;
        if (m_deadline)
            timeLeft = std::chrono::milliseconds(std::llround((*m_deadline - started) * 1000.0));
        const std::chrono::milliseconds bound = ClosingWaitBound::of(within, timeLeft, saveMargin);
        if ((clock.uptime() - started) * 1000.0 >= double(bound.count()))
            break;
        co_await clock.sleepFor(pollInterval);
    }
}
