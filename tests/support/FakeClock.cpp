/*
 * Keeps one uptime in seconds and derives the wall clock from it: wall time is a base plus the
 * uptime that passed since an anchor, so advance() moves both clocks while setWall() re-bases
 * without touching uptime. Sleepers are parked with a deadline and a sequence number, and only
 * advance() resumes them.
 */
#include "support/FakeClock.h"

#include <algorithm>

FakeClock::FakeClock(double startUptime, QDateTime startWall)
    : m_uptime(startUptime)
    , m_wallBase(std::move(startWall))
    , m_wallAnchor(startUptime)
{
}

QDateTime FakeClock::now() const
{
    // Rounds to the nearest millisecond: about 0.0016 s elapsed gives 1.6 + 0.5 = 2.1, truncated
    // to 2 ms.
    return m_wallBase.addMSecs(qint64((m_uptime - m_wallAnchor) * 1000.0 + 0.5));
}

QCoro::Task<> FakeClock::sleepFor(std::chrono::milliseconds duration)
{
    struct Awaiter {
        FakeClock* clock;
        double deadline;
        // A zero or negative duration is ready at once and never parks.
        bool await_ready() const noexcept { return clock->m_uptime >= deadline; }
        void await_suspend(std::coroutine_handle<> h)
        {
            clock->m_sleepers.push_back({deadline, clock->m_nextOrder++, h});
        }
        void await_resume() const noexcept {}
    };
    Awaiter sleeper{this, m_uptime + double(duration.count()) / 1000.0}; // named: g++ 12 and co_await temporaries
    co_await sleeper;
}

void FakeClock::advance(double seconds)
{
    const double target = m_uptime + seconds;
    for (;;) {
        // Earliest deadline first; equal deadlines go to the sleeper that began waiting first.
        auto due = std::min_element(m_sleepers.begin(), m_sleepers.end(), [](const Sleeper& a, const Sleeper& b) {
            return a.deadline < b.deadline || (a.deadline == b.deadline && a.order < b.order);
        });
        if (due == m_sleepers.end() || due->deadline > target)
            break;
        const Sleeper s = *due;
        m_sleepers.erase(due);
        // Uptime is set to the sleeper's deadline before it resumes, so the woken coroutine sees
        // the time it asked for; max keeps uptime from moving back.
        m_uptime = std::max(m_uptime, s.deadline);
        // A sleeper added here whose deadline is within target is found by the next pass and woken
        // in this same advance().
        s.handle.resume(); // may add new sleepers
    }
    // Uptime ends at target even when no sleeper was due.
    m_uptime = target;
}
