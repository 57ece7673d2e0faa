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
    // Written like the stop's save (at once, not throttled), for the current session.
    co_await m_state.core().transcript().saveTranscript(true, std::nullopt, m_state.runtime().sessionGen.current(),
                                                        std::nullopt, m_state.meetingSessionContext().selected);
}
