/*
 * Supplies the process-wide real Clock. It reports uptime in seconds from CLOCK_MONOTONIC and wall
 * time in UTC, and it waits by suspending a coroutine on a one-shot precise Qt timer.
 */
#include "foundation/Clock.h"

#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <time.h>

namespace {

class SystemClock final : public Clock {
public:
    double uptime() const override
    {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    }
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override
    {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(duration);
        // The timer lives in the coroutine frame, so it lasts until it fires.
        co_await timer;
    }
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}
