#include "shell/CaptionQuitSession.h"

#include "foundation/L10n.h"
#include "session/CaptionState.h"
#include "session/chunks/ChunkFlow.h"
#include "session/lifecycle/SessionCore.h"
#include "session/lifecycle/SessionLifecycle.h"

bool CaptionQuitSession::active() const
{
    return m_state.running() || m_state.starting();
}

void CaptionQuitSession::stop()
{
    m_state.stop(trAny(QStringLiteral("已停止")));
}

void CaptionQuitSession::finishBy(std::chrono::milliseconds timeLeft)
{
    // The final save's wait for the closing translations is what can outlast
    // the deadline; the save itself is quick.
    m_state.core().chunkFlow().closing().finishBy(m_state.clock().uptime() + double(timeLeft.count()) / 1000.0);
}

bool CaptionQuitSession::hasPendingWork() const
{
    return m_state.hasPendingFinalWork();
}

QCoro::Task<> CaptionQuitSession::pendingWorkFinished()
{
    // The stop registers the final transcript and the summary finalisation only
    // once its drain has ended: wait for the drain first, then for the
    // session's own end-of-record work.
    co_await m_state.core().lifecycle().stopFinished();
    co_await m_state.waitForPendingMeetingFinalization();
}
