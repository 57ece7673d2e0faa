/*
 * Restarts capture through SessionLifecycle::startCapture after device changes and sound-server
 * interruptions. Both handlers advance m_work, so a newer event makes an older coroutine's ticket
 * stale, and each coroutine also stops when the session generation changes or the guard fails.
 * m_pending, which serves as the lifecycle's recovery probe, stays true from scheduling until a
 * coroutine that still holds a current ticket finishes. The alive flag and the cleared event
 * handlers keep callbacks and coroutines away from a destroyed object.
 */
#include "session/lifecycle/CaptureRecovery.h"

#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "session/CaptionState.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/ports/CaptureSource.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

CaptureRecovery::CaptureRecovery(CaptionState& state, SessionLifecycle& lifecycle)
    : m_state(state)
    , m_lifecycle(lifecycle)
{
    std::weak_ptr<bool> alive = m_alive;
    // The handlers hold a weak alive flag, so events arriving after destruction do nothing.
    auto changed = [this, alive] {
        if (!alive.expired())
            handleDeviceChange();
    };
    auto interrupted = [this, alive](const QString&) {
        if (!alive.expired())
            handleInterruption();
    };
    m_state.capture().setEventHandlers(changed, interrupted);
    m_lifecycle.addStoppingHandler([this, alive] {
        if (!alive.expired())
            cancel();
    });
    m_lifecycle.addRecoveryProbe([this, alive] { return !alive.expired() && underWay(); });
}

CaptureRecovery::~CaptureRecovery()
{
    *m_alive = false;
    // Clearing the source's handlers stops further events from reaching this object.
    m_state.capture().setEventHandlers({}, {});
}

bool CaptureRecovery::guardHolds() const
{
    // No recovery is scheduled while the session is paused, resuming or switching meeting
    // language.
    return m_state.running() && !m_state.paused() && !m_state.resuming() && !m_state.switchingMeetingLanguage();
}

void CaptureRecovery::handleDeviceChange()
{
    if (!guardHolds())
        return;
    const Generation::Ticket work = m_work.advance(); // replaces a pending restart
    m_pending = true;
    // The session generation is captured now, so this restart never applies to a later session.
    m_task = runRestart(work, m_state.runtime().sessionGen.current());
}

void CaptureRecovery::handleInterruption()
{
    if (!guardHolds())
        return;
    const Generation::Ticket work = m_work.advance(); // replaces a pending restart
    m_pending = true;
    m_state.setStatus(L10n::tr(QStringLiteral("正在等待声音服务器…")));
    m_task = runServerWait(work, m_state.runtime().sessionGen.current());
}

QCoro::Task<> CaptureRecovery::runServerWait(Generation::Ticket work, quint64 session)
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    auto stillWanted = [&] {
        return !alive.expired() && work && s.runtime().sessionGen.isCurrent(session) && guardHolds();
    };
    // What is left of the lost stream is closed now; nothing more arrives on it.
    s.capture().stop();
    // The loop gives up after a failed try once this deadline has passed.
    const QDateTime deadline = s.clock().now().addMSecs(serverGiveUpAfter.count());
    std::chrono::milliseconds wait = serverFirstWait;
    std::exception_ptr lastError;
    for (;;) {
        co_await s.clock().sleepFor(wait);
        if (!stillWanted()) {
            // Only a coroutine whose ticket is still current clears m_pending; a replaced one
            // leaves it to its successor.
            if (!alive.expired() && work)
                m_pending = false;
            co_return;
        }
        lastError = nullptr;
        try {
            co_await m_lifecycle.startCapture();
        } catch (...) {
            lastError = std::current_exception();
        }
        // If the object is gone or this work was replaced during startCapture, everything is left
        // to the newer work.
        if (alive.expired() || !work)
            co_return;
        if (!lastError) {
            m_pending = false;
            s.setStatus(L10n::tr(QStringLiteral("音频已恢复")));
            co_return;
        }
        const qint64 left = s.clock().now().msecsTo(deadline);
        if (left <= 0)
            break;
        // Waits run 1, 2, 4, 5, 5 … s, each cut to the time left; with 3 s left, a 5 s wait
        // becomes 3 s.
        wait = std::min({wait * 2, serverLongestWait, std::chrono::milliseconds(left)});
    }
    m_pending = false;
    // A session that stopped or paused in the meantime gets no banner.
    if (!stillWanted())
        co_return;
    // The banner carries the last failure's description and a retry action, and is set before the
    // session stops.
    s.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("声音服务器没有恢复，无法继续捕获音频：%@"),
                                            {SessionLifecycle::describe(lastError)}),
                                   CaptionBanner::Severity::error, CaptionBanner::Action::retry});
    m_lifecycle.stop(L10n::tr(QStringLiteral("声音服务器没有恢复，已停止")));
}

QCoro::Task<> CaptureRecovery::runRestart(Generation::Ticket work, quint64 session)
{
    std::weak_ptr<bool> alive = m_alive;
    CaptionState& s = m_state;
    auto stillWanted = [&] {
        return !alive.expired() && work && s.runtime().sessionGen.isCurrent(session) && guardHolds();
    };

    // A further device change during this sleep advances m_work and ends this coroutine, so only
    // the last change in a burst restarts capture.
    co_await s.clock().sleepFor(settleDelay);
    if (!stillWanted())
        co_return;
    // The old stream is stopped before capture starts on the new default output.
    s.capture().stop();
    bool failed = false;
    try {
        co_await m_lifecycle.startCapture();
    } catch (...) {
        failed = true;
    }
    if (alive.expired() || !work)
        co_return;
    if (!failed) {
        m_pending = false;
        s.setStatus(L10n::tr(QStringLiteral("输出设备已切换，继续字幕")));
        co_return;
    }

    co_await s.clock().sleepFor(retryDelay);
    // A capture that is already running needs no second try.
    if (!stillWanted() || s.capture().isRunning()) {
        if (!alive.expired() && work)
            m_pending = false;
        co_return;
    }
    std::exception_ptr retryError;
    try {
        co_await m_lifecycle.startCapture();
    } catch (...) {
        retryError = std::current_exception();
    }
    if (alive.expired() || !work)
        co_return;
    // Pending ends whatever the second try's result, before the result is reported.
    m_pending = false;
    if (!retryError) {
        s.setStatus(L10n::tr(QStringLiteral("输出设备已切换，继续字幕")));
        co_return;
    }
    s.setErrorBanner(CaptionBanner{L10n::tr(QStringLiteral("输出设备切换后无法继续捕获音频：%@"), {SessionLifecycle::describe(retryError)}),
                                   CaptionBanner::Severity::error, CaptionBanner::Action::retry});
    m_lifecycle.stop(L10n::tr(QStringLiteral("音频设备切换失败，已停止")));
}
