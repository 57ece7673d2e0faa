#include "session/chunks/ClosingTranslations.h"

#include "foundation/Clock.h"
#include "foundation/Log.h"
#include "session/CaptionState.h"
#include "session/chunks/TranslationDispatch.h"

ClosingTranslations::ClosingTranslations(CaptionState& state, TranslationDispatch& dispatch)
    : m_state(state)
    , m_dispatch(dispatch)
{
}

void ClosingTranslations::clear()
{
    m_owed.clear();
    m_sent.clear();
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
    const double until = clock.uptime() + double(within.count()) / 1000.0;
    while (inFlight() && clock.uptime() < until)
        co_await clock.sleepFor(pollInterval);
}
