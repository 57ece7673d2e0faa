#include "session/chunks/ChunkFlow.h"

#include "foundation/Clock.h"
#include "session/CaptionState.h"

ChunkFlow::ChunkFlow(CaptionState& state)
    : m_state(state)
    , m_text(state)
    , m_dispatch(state)
    , m_retries(state, m_dispatch)
    , m_cutter(state, m_text, m_dispatch, m_retries)
{
    m_text.setWithdrawalHandler([this](const QSet<QUuid>& ids) { m_dispatch.withdraw(ids); });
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
    startTimer();
}

void ChunkFlow::startTimer()
{
    const Generation::Ticket ticket = m_timer.advance();
    m_state.runtime().chunkTimer.hold(ticket.value(), runTimer(ticket));
}

void ChunkFlow::stopTimer()
{
    m_timer.advance();
    OwnedTask& timer = m_state.runtime().chunkTimer;
    if (const auto owner = timer.owner())
        timer.release(*owner);
}

QCoro::Task<> ChunkFlow::runTimer(Generation::Ticket ticket)
{
    std::weak_ptr<bool> alive = m_alive;
    Clock& clock = m_state.clock();
    for (;;) {
        co_await clock.sleepFor(SessionRuntime::chunkInterval);
        if (alive.expired() || !ticket)
            co_return;
        m_cutter.tickChunks();
    }
}
