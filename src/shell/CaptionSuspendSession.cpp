#include "shell/CaptionSuspendSession.h"

#include "session/CaptionState.h"
#include "session/lifecycle/SessionCore.h"

bool CaptionSuspendSession::capturing() const
{
    return m_state.running() && !m_state.paused();
}

void CaptionSuspendSession::pause()
{
    m_state.pause();
}

void CaptionSuspendSession::resume()
{
    m_state.resume();
}

QCoro::Task<> CaptionSuspendSession::saveRecord()
{
    if (!m_state.running())
        co_return;
    // At once, past the periodic saves' gate, and in place like them: the
    // session goes on after the wake and keeps its one record.
    co_await m_state.core().transcript().saveNow();
}
