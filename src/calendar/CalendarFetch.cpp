#include "calendar/CalendarFetch.h"

#include <utility>

std::shared_ptr<CalendarFetch> CalendarFetch::create(quint64 sequence)
{
    std::shared_ptr<CalendarFetch> fetch(new CalendarFetch(sequence));
    fetch->m_self = fetch;
    return fetch;
}

void CalendarFetch::start(const CalendarProviders& providers, const QDateTime& from, const QDateTime& to)
{
    if (std::exchange(m_started, true))
        return;
    // The task is not kept: the coroutine keeps the fetch alive until it
    // ends, and the callers wait on the fetch, not on the task.
    QCoro::Task<> detached = run(self(), providers, from, to);
    Q_UNUSED(detached);
}

QCoro::Task<> CalendarFetch::run(std::shared_ptr<CalendarFetch> self, CalendarProviders providers, QDateTime from,
                                 QDateTime to)
{
    CalendarRefreshResult result;
    for (const std::shared_ptr<CalendarProviding>& provider : providers) {
        if (self->m_cancelled)
            break;
        const CalendarSource source = provider->source();
        CalendarProviderAuthorization authorization = CalendarProviderAuthorization::notDetermined;
        try {
            authorization = co_await provider->currentAuthorization();
        } catch (...) {
            // Not expected of a provider; counted like an unreadable source
            // rather than taken as any access state.
            result.failedSources.insert(source);
            continue;
        }
        if (self->m_cancelled)
            break;
        result.authorizations.insert(source, authorization);
        if (authorization != CalendarProviderAuthorization::authorized)
            continue;
        try {
            result.events += co_await provider->fetchEvents(from, to);
        } catch (...) {
            result.failedSources.insert(source);
        }
    }
    self->finish(std::move(result));
}

void CalendarFetch::finish(CalendarRefreshResult result)
{
    m_result = std::move(result);
    m_finished = true;
    // A resumed caller may start the next fetch or wait again; those waits
    // belong to other fetches, so the list taken here is complete.
    const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
    for (std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}
