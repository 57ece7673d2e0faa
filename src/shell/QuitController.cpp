/*
 * Turns a quit request into either an immediate end or a deferred one. The session is stopped
 * first; if its end-of-session work remains, a coroutine waits for it and then finishes. finish
 * calls terminate at most once, whichever path reaches it first.
 */
#include "shell/QuitController.h"

#include "shell/QuitSession.h"
#include "shell/ShellLog.h"

QuitController::QuitController(QuitSession& session, std::function<void()> terminate, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_terminate(std::move(terminate))
{
}

QuitController::Reply QuitController::requestQuit()
{
    if (m_session.active())
        m_session.stop();
    // m_waiting stays true after the first deferral, so any later request ends at once.
    if (!m_session.hasPendingWork() || m_waiting) {
        finish();
        return Reply::terminateNow;
    }
    m_waiting = true;
    qCInfo(lcShell) << "quit deferred until the last transcript and summary are written";
    m_wait.hold(1, terminateWhenDone());
    return Reply::terminateLater;
}

QCoro::Task<> QuitController::terminateWhenDone()
{
    co_await pendingWorkSettled(m_session);
    finish();
}

void QuitController::finish()
{
    if (m_terminated)
        return;
    m_terminated = true;
    if (m_terminate)
        m_terminate();
}
