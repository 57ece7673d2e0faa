#pragma once
// One fetch over all providers for one window, shared by every refresh call of
// a list that joins it while it runs.
//
// The fetch holds the providers, not the coordinator: it reads each provider's
// access state in list order, asks an authorised provider for its events and
// records a provider whose reading fails (the error itself is dropped). It
// never fails. Callers wait with `co_await fetch->finished()` and then read
// `result()`; they are resumed in the order they began waiting.
//
// A change of the calendar data while it runs makes it stale (its result may
// miss the change); cancel() makes it stop before the next provider. Main
// thread only.
#include "calendar/CalendarProviding.h"
#include "calendar/CalendarRefreshResult.h"

#include <QDateTime>

#include <coroutine>
#include <memory>
#include <vector>

class CalendarFetch {
public:
    // A fetch not yet started. `sequence` orders the fetches of one list: a
    // higher number started later.
    static std::shared_ptr<CalendarFetch> create(quint64 sequence);
    // Reads the providers over [from, to]; once only. Providers that answer
    // at once may finish it before this returns.
    void start(const CalendarProviders& providers, const QDateTime& from, const QDateTime& to);

    quint64 sequence() const { return m_sequence; }
    bool isFinished() const { return m_finished; }
    // Valid once finished.
    const CalendarRefreshResult& result() const { return m_result; }

    bool isStale() const { return m_stale; }
    void markStale() { m_stale = true; }
    void cancel() { m_cancelled = true; }

    // Completes once the result is in; at once when it already is.
    auto finished()
    {
        struct Awaiter {
            CalendarFetch* fetch;
            bool await_ready() const noexcept { return fetch->m_finished; }
            void await_suspend(std::coroutine_handle<> waiter) { fetch->m_waiters.push_back(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    explicit CalendarFetch(quint64 sequence)
        : m_sequence(sequence)
    {
    }
    std::shared_ptr<CalendarFetch> self() const { return m_self.lock(); }
    static QCoro::Task<> run(std::shared_ptr<CalendarFetch> self, CalendarProviders providers, QDateTime from,
                             QDateTime to);
    void finish(CalendarRefreshResult result);

    const quint64 m_sequence;
    std::weak_ptr<CalendarFetch> m_self;
    CalendarRefreshResult m_result;
    std::vector<std::coroutine_handle<>> m_waiters;
    bool m_started = false;
    bool m_finished = false;
    bool m_stale = false;
    bool m_cancelled = false;
};
