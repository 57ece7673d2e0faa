#pragma once
// Decides when the application may end after a quit request (the panel's
// "退出", SIGTERM or SIGINT): a running session is stopped first; when its
// drain, final transcript or summary work is still under way the quit is
// deferred until that work has ended, and a second request then ends at once.
// Main thread.
#include "foundation/OwnedTask.h"

#include <QObject>
#include <functional>

class QuitSession;

class QuitController : public QObject {
    Q_OBJECT
public:
    enum class Reply { terminateNow, terminateLater };
    Q_ENUM(Reply)

    // `terminate` ends the application (exit status 0); it is called once.
    QuitController(QuitSession& session, std::function<void()> terminate, QObject* parent = nullptr);

    // One quit request. terminateNow: `terminate` has been called already.
    Reply requestQuit();

    bool waitingForTermination() const { return m_waiting; }

private:
    QCoro::Task<> terminateWhenDone();
    void finish();

    QuitSession& m_session;
    std::function<void()> m_terminate;
    bool m_waiting = false;
    bool m_terminated = false;
    OwnedTask m_wait;
};
