#include "calendar/CalendarCoordinator.h"

#include "calendar/CalendarCandidatePolicy.h"
#include "calendar/CalendarChangeProviding.h"
#include "calendar/CalendarFetch.h"

#include <algorithm>
#include <utility>

using Authorization = CalendarProviderAuthorization;

CalendarCoordinator::CalendarCoordinator(CalendarProviders providers, Clock& clock, QTimeZone timeZone,
                                         std::chrono::milliseconds changeDebounce, QObject* parent)
    : QObject(parent)
    , m_providers(std::move(providers))
    , m_clock(clock)
    , m_timeZone(std::move(timeZone))
    , m_changeDebounce(changeDebounce)
{
    m_presented = presentationState();
    startObservingProviderChanges();
}

CalendarCoordinator::~CalendarCoordinator()
{
    // Releases the providers' observers; a signal can no longer arrive.
    m_changeStreams.clear();
    // A running fetch asks no further provider. The calls waiting for it, the
    // pending debounce and a running access request find their tickets stale
    // once the members are gone, and end without touching this object.
    for (CandidateList* list : {&m_upcoming, &m_today}) {
        if (list->fetch)
            list->fetch->cancel();
    }
}

void CalendarCoordinator::setSelectedContext(std::optional<MeetingContext> context)
{
    assign(m_selectedContext, std::move(context), SelectedContextField);
    publish();
}

void CalendarCoordinator::publish()
{
    // Taken first: a slot may assign again, and its own publish() reports that.
    const unsigned changed = std::exchange(m_changed, 0u);
    if (changed & AuthorizationsField)
        Q_EMIT authorizationsChanged();
    if (changed & CandidatesField)
        Q_EMIT candidatesChanged();
    if (changed & TodayCandidatesField)
        Q_EMIT todayCandidatesChanged();
    if (changed & SelectedContextField)
        Q_EMIT selectedContextChanged();
    if (changed & IsRefreshingField)
        Q_EMIT isRefreshingChanged();
    if (changed & IsRequestingDesktopAccessField)
        Q_EMIT isRequestingDesktopAccessChanged();
    if (changed & FailedSourcesField)
        Q_EMIT failedSourcesChanged();
    if (changed & LastErrorField)
        Q_EMIT lastErrorChanged();
    const CalendarPresentationState presented = presentationState();
    if (presented != m_presented) {
        m_presented = presented;
        Q_EMIT presentationStateChanged();
    }
}

CalendarPresentationState CalendarCoordinator::presentationState() const
{
    using State = CalendarPresentationState;
    if (m_selectedContext)
        return State::selected;
    if (m_isRequestingDesktopAccess)
        return State::loading;
    if (m_isRefreshing && m_upcoming.candidates.isEmpty())
        return State::loading;
    const auto found = m_authorizations.constFind(CalendarSource::macOS);
    if (found == m_authorizations.cend())
        return State::needsAccess;
    switch (*found) {
    case Authorization::notDetermined:
        return State::needsAccess;
    case Authorization::denied:
    case Authorization::restricted:
    case Authorization::needsReconnect:
        return State::denied;
    case Authorization::authorized:
        break;
    }
    return m_upcoming.candidates.isEmpty() ? State::empty : State::candidates;
}

QCoro::Task<> CalendarCoordinator::refresh(bool force)
{
    const QDateTime now = m_clock.now();
    return refreshList(m_upcoming, now, now.addSecs(-windowBefore), now.addSecs(windowAfter), force);
}

QCoro::Task<> CalendarCoordinator::refreshToday(bool force)
{
    const QDateTime now = m_clock.now();
    const QDateTime start = CalendarCandidatePolicy::startOfDay(now, m_timeZone);
    // A calendar day, not 24 hours: the local midnight of the next day.
    const QDateTime end = start.addDays(1);
    if (!start.isValid() || !end.isValid())
        return []() -> QCoro::Task<> { co_return; }();
    return refreshList(m_today, now, start, end, force);
}

QCoro::Task<> CalendarCoordinator::refreshList(CandidateList& list, QDateTime now, QDateTime from, QDateTime to,
                                               bool force)
{
    if (!force && list.lastRefreshAt) {
        // A stamp in the future (the clock went back) is not fresh.
        const qint64 age = list.lastRefreshAt->msecsTo(now);
        if (age >= 0 && age < cacheLifetime * 1000)
            co_return;
    }
    const Generation::Ticket alive = m_alive.ticket();
    std::shared_ptr<CalendarFetch> fetch;
    bool waited = false;
    for (;;) {
        fetch = list.fetch;
        // A fetch that began before the latest change may miss it: wait for
        // it to end (one fetch per list at a time), then fetch again.
        const bool foundStale = fetch && fetch->isStale();
        if (!fetch) {
            fetch = CalendarFetch::create(++m_fetchSequence);
            list.fetch = fetch; // set first: a change while the providers answer marks it stale
            fetch->start(m_providers, from, to);
        }
        // Only a call that really waits counts as refreshing; providers that
        // answer at once leave nothing to show.
        if (!fetch->isFinished() && !waited) {
            waited = true;
            ++m_activeRefreshes;
            assign(m_isRefreshing, true, IsRefreshingField);
            publish();
        }
        co_await fetch->finished();
        if (!alive)
            co_return;
        if (list.fetch == fetch)
            list.fetch.reset();
        if (!foundStale)
            break;
    }

    if (waited)
        endRefresh();
    // An older fetch's result never replaces a newer one's (a call that
    // joined a fetch that went stale may resume after the fetch that
    // replaced it has been applied).
    if (fetch->sequence() >= list.appliedSequence) {
        list.appliedSequence = fetch->sequence();
        apply(fetch->result(), list, now);
        // A result that may miss a change is shown but not trusted for the
        // cache lifetime.
        if (!fetch->isStale())
            list.lastRefreshAt = now;
    }
    publish();
}

void CalendarCoordinator::endRefresh()
{
    m_activeRefreshes = std::max(0, m_activeRefreshes - 1);
    assign(m_isRefreshing, m_activeRefreshes > 0, IsRefreshingField);
}

void CalendarCoordinator::apply(const CalendarRefreshResult& result, CandidateList& list, const QDateTime& now)
{
    CalendarAuthorizations authorizations = m_authorizations;
    for (auto it = result.authorizations.cbegin(); it != result.authorizations.cend(); ++it) {
        // An access request that ended without a decision stays visible until
        // the platform reports a decision.
        if (it.value() == Authorization::notDetermined
            && authorizations.value(it.key(), Authorization::notDetermined) == Authorization::needsReconnect)
            continue;
        authorizations.insert(it.key(), it.value());
    }
    assign(m_authorizations, std::move(authorizations), AuthorizationsField);
    assign(m_failedSources, result.failedSources, FailedSourcesField);
    assign(m_lastError, m_failedSources.isEmpty() ? std::nullopt : std::optional(refreshFailedError()),
           LastErrorField);
    assign(list.candidates, CalendarCandidatePolicy::process(result.events, now, m_timeZone), list.field);
}

QCoro::Task<CalendarProviderAuthorization> CalendarCoordinator::requestDesktopAccess()
{
    if (m_isRequestingDesktopAccess)
        co_return m_authorizations.value(CalendarSource::macOS, Authorization::notDetermined);
    const auto provider = std::find_if(m_providers.cbegin(), m_providers.cend(), [](const auto& p) {
        return p->source() == CalendarSource::macOS;
    });
    if (provider == m_providers.cend()) {
        CalendarAuthorizations authorizations = m_authorizations;
        authorizations.insert(CalendarSource::macOS, Authorization::restricted);
        assign(m_authorizations, std::move(authorizations), AuthorizationsField);
        publish();
        co_return Authorization::restricted;
    }

    const Generation::Ticket alive = m_alive.ticket();
    const std::shared_ptr<CalendarProviding> desktopProvider = *provider;
    assign(m_isRequestingDesktopAccess, true, IsRequestingDesktopAccessField);
    publish();

    Authorization answer = Authorization::notDetermined;
    try {
        answer = co_await desktopProvider->requestAccess();
    } catch (...) {
        // Providers report a failed request as a state; should one throw
        // anyway, the request ended without a decision.
    }
    const Authorization kept = answer == Authorization::notDetermined ? Authorization::needsReconnect : answer;
    if (!alive)
        co_return kept;
    CalendarAuthorizations authorizations = m_authorizations;
    authorizations.insert(CalendarSource::macOS, kept);
    assign(m_authorizations, std::move(authorizations), AuthorizationsField);
    publish();

    if (answer == Authorization::authorized) {
        co_await refresh(true);
        if (!alive)
            co_return kept;
        co_await refreshToday(true);
        if (!alive)
            co_return kept;
    }
    assign(m_isRequestingDesktopAccess, false, IsRequestingDesktopAccessField);
    publish();
    co_return kept;
}

void CalendarCoordinator::startObservingProviderChanges()
{
    for (const std::shared_ptr<CalendarProviding>& provider : m_providers) {
        auto* changing = dynamic_cast<CalendarChangeProviding*>(provider.get());
        if (!changing)
            continue;
        std::unique_ptr<CalendarChangeStream> stream = changing->changeStream();
        if (!stream)
            continue;
        connect(stream.get(), &CalendarChangeStream::changed, this, &CalendarCoordinator::providerDidChange);
        m_changeStreams.push_back(std::move(stream));
    }
}

void CalendarCoordinator::providerDidChange()
{
    for (CandidateList* list : {&m_upcoming, &m_today}) {
        list->lastRefreshAt.reset();
        if (list->fetch)
            list->fetch->markStale();
    }
    // A newer change makes the pending debounce stale; it ends without refreshing.
    const Generation::Ticket ticket = m_debounceGeneration.advance();
    m_changeDebounceTask.hold(ticket.value(), debouncedRefresh(ticket));
}

QCoro::Task<> CalendarCoordinator::debouncedRefresh(Generation::Ticket ticket)
{
    co_await m_clock.sleepFor(m_changeDebounce);
    if (!ticket)
        co_return;
    co_await refresh(true);
}
