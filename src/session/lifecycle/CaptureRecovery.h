#pragma once
// Keeps capture on the default output while a session runs. A change of the
// default output device restarts capture 0.6 s after the last such change;
// when that fails, one more try follows 1.0 s later, and when that fails too
// the session stops with a banner.
//
// A capture interrupted under the session means the sound server went away
// (a restart after an update, a crash, a suspend): the status says the session
// waits for it, and capture is tried again after 1 s, then after waits that
// double up to 5 s, for up to 60 s; it resumes on the default output's monitor
// of the server that came back. Only then does the session stop, with a
// banner, keeping what it captured. The engine keeps running throughout.
//
// Main thread only.
#include "foundation/Generation.h"

#include <QString>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

class CaptionState;
class SessionLifecycle;

class CaptureRecovery {
public:
    static constexpr std::chrono::milliseconds settleDelay{600};
    static constexpr std::chrono::milliseconds retryDelay{1000};
    static constexpr std::chrono::milliseconds serverFirstWait{1000};
    static constexpr std::chrono::milliseconds serverLongestWait{5000};
    static constexpr std::chrono::milliseconds serverGiveUpAfter{60000};

    // Registers itself for the capture source's device and interruption events.
    CaptureRecovery(CaptionState& state, SessionLifecycle& lifecycle);
    ~CaptureRecovery();
    CaptureRecovery(const CaptureRecovery&) = delete;
    CaptureRecovery& operator=(const CaptureRecovery&) = delete;

    // The default output changed, or capture was interrupted: (re)schedules the
    // capture restart; earlier pending changes are replaced.
    void handleDeviceChange();
    // Capture was interrupted: waits for the sound server (see above); a
    // pending device-change restart is replaced.
    void handleInterruption();
    // Drops a pending capture restart (pause, stop).
    void cancel() { m_work.advance(); m_pending = false; }
    bool underWay() const { return m_pending; }

private:
    bool guardHolds() const;
    QCoro::Task<> runRestart(Generation::Ticket work, quint64 session);
    QCoro::Task<> runServerWait(Generation::Ticket work, quint64 session);

    CaptionState& m_state;
    SessionLifecycle& m_lifecycle;
    Generation m_work;
    bool m_pending = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QCoro::Task<> m_task;
};
