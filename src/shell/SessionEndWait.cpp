/*
 * Stops the session and waits for its end-of-session work on behalf of several callers, each with
 * its own bound. All waiters share one coroutine that awaits the work, and each waiter also gets a
 * single-shot timer keyed by its id. Whichever fires first calls done, and the waiter is gone by
 * the time the other fires.
 */
#include "shell/SessionEndWait.h"

#include "shell/QuitSession.h"
#include "shell/ShellLog.h"

#include <QTimer>

#include <algorithm>
#include <utility>

SessionEndWait::SessionEndWait(QuitSession& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
}

SessionEndWait::~SessionEndWait()
{
    *m_alive = false;
}

bool SessionEndWait::needed() const
{
    return m_session.active() || m_session.hasPendingWork();
}

void SessionEndWait::run(std::chrono::milliseconds bound, std::function<void()> done)
{
    if (!done)
        done = [] {};
    // The session is told of the bound only when there is something to finish.
    if (needed())
        m_session.finishBy(bound);
    if (m_session.active())
        m_session.stop();
    // When no work is being awaited and the stop started none, done runs at once and no waiter is
    // kept.
    if (!m_working && !m_session.hasPendingWork()) {
        done();
        return;
    }
    const quint64 id = ++m_nextID;
    m_waiters.push_back({id, std::move(done)});
    QTimer::singleShot(bound, this, [this, id] { timedOut(id); });
    // A later call made while the work is awaited only adds a waiter, and the running coroutine
    // serves it too.
    if (!m_working) {
        m_working = true;
        m_wait.hold(id, awaitWork());
    }
}

QCoro::Task<> SessionEndWait::awaitWork()
{
    std::weak_ptr<bool> alive = m_alive;
    co_await pendingWorkSettled(m_session);
    if (alive.expired())
        co_return;
    m_working = false;
    std::vector<Waiter> waiters = std::exchange(m_waiters, {});
    for (Waiter& waiter : waiters)
        waiter.done();
}

void SessionEndWait::timedOut(quint64 id)
{
    const auto found = std::find_if(m_waiters.begin(), m_waiters.end(), [id](const Waiter& w) { return w.id == id; });
    // A missing id means awaitWork has already called this waiter's done.
    if (found == m_waiters.end())
        return;
    qCWarning(lcShell) << "the desktop session ends before the last transcript and summary are written";
    std::function<void()> done = std::move(found->done);
    m_waiters.erase(found);
    done();
}
