#pragma once
// Time as the session code sees it: a monotonic uptime in seconds, the wall clock,
// and a wait that a coroutine can await. Production code takes a Clock& so tests
// can drive time by hand (tests/support/FakeClock.h) instead of sleeping.
#include <QDateTime>
#include <chrono>
#include <qcoro/qcorotask.h>

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed point; never goes backwards.
    virtual double uptime() const = 0;
    // Wall-clock time, for dates that are stored or shown.
    virtual QDateTime now() const = 0;
    // Completes once `duration` of this clock's time has passed. Must be awaited
    // on the thread that owns the clock (the main thread for the system clock).
    virtual QCoro::Task<> sleepFor(std::chrono::milliseconds duration) = 0;

    // The real clock: CLOCK_MONOTONIC and the system time, waits on Qt timers.
    static Clock& system();
};
