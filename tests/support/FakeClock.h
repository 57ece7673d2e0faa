#pragma once
// A Clock that moves only when the test says so. Coroutines waiting in
// sleepFor() resume, in deadline order, inside advance().
#include "foundation/Clock.h"

#include <coroutine>
#include <vector>

class FakeClock final : public Clock {
public:
    explicit FakeClock(double startUptime = 1000.0,
                       QDateTime startWall = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));

    double uptime() const override { return m_uptime; }
    QDateTime now() const override;
    QCoro::Task<> sleepFor(std::chrono::milliseconds duration) override;

    // Moves both clocks forward and resumes every sleeper whose deadline passed.
    void advance(double seconds);
    void advance(std::chrono::milliseconds d) { advance(double(d.count()) / 1000.0); }
    // Sets only the wall clock (for tests of dates, zones or clock changes).
    void setWall(const QDateTime& wall) { m_wallBase = wall; m_wallAnchor = m_uptime; }
    int sleepers() const { return int(m_sleepers.size()); }

private:
    struct Sleeper {
        double deadline;
        unsigned long order;
        std::coroutine_handle<> handle;
    };
    double m_uptime;
    QDateTime m_wallBase;
    double m_wallAnchor;
    unsigned long m_nextOrder = 0;
    std::vector<Sleeper> m_sleepers;
};
