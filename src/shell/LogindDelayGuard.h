#pragma once
// Keeps a system shutdown or sleep from cutting the meeting record: while
// captions run, a logind "delay" lock on shutdown and sleep is held (beside
// the session's own block on idle sleep). When logind announces a shutdown,
// captions stop and the lock is let go once the last transcript and summary
// are written; when it announces a sleep, captions pause, the record is
// written, and the lock is let go; after the wake the captions resume as after
// a pause and the lock is taken again. logind waits for the lock at most its
// InhibitDelayMaxUSec, and so does this guard.
//
// Without a system bus nothing of this happens (the session's own inhibitor
// already says so in the log). Main thread.
#include "foundation/OwnedTask.h"
#include "platform/LogindInhibitor.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

class QuitSession;
class SessionEndWait;
class SuspendSession;

class LogindDelayGuard : public QObject {
    Q_OBJECT
public:
    // What logind waits by default when it does not say.
    static constexpr std::chrono::milliseconds defaultDelay{5000};

    // `bus` defaults to the system bus; tests pass a private one.
    LogindDelayGuard(QuitSession& quit, SuspendSession& suspend, SessionEndWait& end,
                     std::optional<QDBusConnection> bus = std::nullopt, QObject* parent = nullptr);
    ~LogindDelayGuard() override;

    // Takes or lets go the lock as captions start and stop (outside an announced
    // shutdown or sleep).
    void sessionChanged();

    bool held() const { return m_lock.held(); }
    std::chrono::milliseconds delay() const { return m_delay; }

public Q_SLOTS:
    // logind's announcements (signals of org.freedesktop.login1.Manager).
    void prepareForShutdown(bool start);
    void prepareForSleep(bool start);

private:
    void readDelay();
    QCoro::Task<> saveBeforeSleep(quint64 round);
    void sleepReady(quint64 round);

    QuitSession& m_quit;
    SuspendSession& m_suspend;
    SessionEndWait& m_end;
    QDBusConnection m_bus;
    LogindInhibitor m_lock;
    std::chrono::milliseconds m_delay = defaultDelay;
    bool m_shuttingDown = false;
    bool m_asleep = false;
    bool m_pausedForSleep = false;
    quint64 m_sleepRound = 0;
    QTimer m_sleepDeadline;
    OwnedTask m_sleepSave;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
