#pragma once
// Waits for a condition that a real service or another thread brings about,
// processing this thread's events meanwhile (queued calls, timers, QProcess).
// Returns the condition's final value; the timeout is a generous upper bound,
// never a timing assumption.
#include <QDeadlineTimer>
#include <QTest>

#include <chrono>

template <class Condition>
bool waitUntil(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QTest::qWait(5);
    }
    return true;
}
