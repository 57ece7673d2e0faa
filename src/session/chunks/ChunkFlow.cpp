/*
 * Wires the caption flow's parts to one another and to the session's optional hooks, and runs the
 * chunk timer. A revision withdraws the chunk's old request; while the session runs it
 * redispatches the chunk through the cutter, otherwise a shown chunk is marked owed. The inner
 * hooks read m_hooks at call time and skip unset entries, so setHooks may be called again. The
 * timer loop ticks the cutter until its generation ticket goes stale or the flow is destroyed.
 */
#include "session/chunks/ChunkFlow.h"

#include "foundation/Clock.h"
#include "session/CaptionState.h"

ChunkFlow::ChunkFlow(CaptionState& state)
    : m_state(state)
    , m_text(state)
    , m_dispatch(state)
    , m_retries(state, m_dispatch)
    , m_cutter(state, m_text, m_dispatch, m_retries)
    , m_closing(state, m_dispatch)
{
    m_text.setWithdrawalHandler([this](const QSet<QUuid>& ids) { m_dispatch.withdraw(ids); });
    m_text.setRevisionHandler([this](const QUuid& id, const QString& text, bool shown) {
        m_dispatch.withdraw({id}); // the old text's request
        if (m_state.running())
            m_cutter.dispatch(id, text);
        else if (shown)
            m_closing.owe(id); // the stop's last words revised it: the record owes it
    });
    // Installs the inner hooks with empty outer ones, so the parts are wired before any caller
    // sets hooks.
    setHooks({});
}

ChunkFlow::~ChunkFlow()
{
    *m_alive = false;
    stopTimer();
}

void ChunkFlow::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
    m_text.setWithdrawnHook([this](const QSet<QUuid>& ids) {
        if (m_hooks.retractSummarySegments)
            m_hooks.retractSummarySegments(ids);
        if (m_hooks.scheduleTranscriptSave)
            m_hooks.scheduleTranscriptSave();
    });
    m_text.setPendingHook([this](const QString& text) {
        if (m_hooks.pushPending)
            m_hooks.pushPending(text);
    });
    ChunkCutter::Hooks cut;
    cut.tick = [this] {
        if (m_hooks.summaryTick)
            m_hooks.summaryTick();
    };
    cut.owed = [this](const QUuid& id) { m_closing.owe(id); };
    cut.cut = [this](const CaptionChunk& chunk, qsizetype index) {
        if (m_hooks.pushChunk)
            m_hooks.pushChunk(chunk, index);
        if (m_hooks.scheduleTranscriptSave)
            m_hooks.scheduleTranscriptSave();
    };
    m_cutter.setHooks(std::move(cut));
    TranslationDispatch::Hooks dispatch;
    dispatch.completed = [this](const CaptionChunk& chunk, qsizetype index) {
        if (m_hooks.pushChunk)
            m_hooks.pushChunk(chunk, index);
        if (m_hooks.chunkTranslated)
            m_hooks.chunkTranslated(chunk);
    };
    dispatch.scheduleTranscriptSave = [this] {
        if (m_hooks.scheduleTranscriptSave)
            m_hooks.scheduleTranscriptSave();
    };
    dispatch.retryPass = [this] { m_retries.retryFailedChunks(); };
    dispatch.recovering = [this] { return m_hooks.recovering && m_hooks.recovering(); };
    m_dispatch.setHooks(std::move(dispatch));
}

void ChunkFlow::sessionStarted()
{
    m_dispatch.reset();
    m_closing.clear();
    startTimer();
}

void ChunkFlow::startTimer()
{
    // Advancing the generation makes any earlier loop's ticket stale; the runtime's chunkTimer
    // holds the new task under the ticket's value.
    const Generation::Ticket ticket = m_timer.advance();
    m_state.runtime().chunkTimer.hold(ticket.value(), runTimer(ticket));
}

void ChunkFlow::stopTimer()
{
    m_timer.advance();
    OwnedTask& timer = m_state.runtime().chunkTimer;
    // Releases the task only if one is held, by its current owner number.
    if (const auto owner = timer.owner())
        timer.release(*owner);
}

QCoro::Task<> ChunkFlow::runTimer(Generation::Ticket ticket)
{
    std::weak_ptr<bool> alive = m_alive;
    Clock& clock = m_state.clock();
    for (;;) {
        co_await clock.sleepFor(SessionRuntime::chunkInterval);
        // Checked after each sleep, so a stopped or replaced timer exits without one more tick.
        if (alive.expired() || !ticket)
            co_return;
        m_cutter.tickChunks();
    }
}
