#pragma once
// The system clock for a real-time test that needs a few moments of the
// session's time in its own hands: hold() stops the readings at a later time
// of the test's choosing, release() lets them run on from there. Waits always
// run on the system's timers, so the session's loops keep going meanwhile;
// only what they read of the time stands still. The readings never go back.
//
// Read from any thread (the audio callback reads the session's clock).
#include "foundation/Clock.h"

#include <algorithm>
#include <atomic>
#include <cmath>

class SteppedSystemClock final : public Clock {
public:
    double uptime() const override
    {
        const double held = m_held.load();
        return std::isnan(held) ? Clock::system().uptime() + m_offset.load() : held;
    }
    QDateTime now() const override
    {
        const double ahead = uptime() - Clock::system().uptime();
        return Clock::system().now().addMSecs(qint64(std::llround(ahead * 1000.0)));
    }
    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override
    {
        return Clock::system().sleepFor(duration);
    }

    // Stops the readings at `at`, or where they are when that has passed.
    void hold(double at) { m_held.store(std::max(at, uptime())); }
    void release()
    {
        const double held = m_held.load();
        if (std::isnan(held))
            return;
        m_offset.store(held - Clock::system().uptime());
        m_held.store(std::nan(""));
    }

private:
    std::atomic<double> m_offset{0.0};
    std::atomic<double> m_held{std::nan("")};
};
