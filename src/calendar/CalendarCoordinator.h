#pragma once
// The one object through which the rest of the application sees the calendar.
//
// It asks the providers for their access state and events and keeps two
// processed candidate lists: the meetings around now (30 minutes back to 12
// hours ahead) and today's meetings. It keeps the meeting the user picked,
// derives the state the meeting card draws, and runs the access request for
// the desktop's calendars.
//
// Fetches are cached for five minutes per list, and a running fetch is shared
// by every caller of its list. When a provider reports a change of its data,
// both cache stamps are cleared, the running fetches are marked stale (their
// results are shown but never stamped, and a later caller does not join them
// but waits for them and fetches again), and the meetings around now are
// refreshed once, `changeDebounce` after the last change.
//
// Observers see the eight observed fields as properties; a change signal fires
// only when a value really changes, and only after every field a step changes
// holds its new value (the end of loading comes with the new list).
//
// Main thread only. Work still waiting when the coordinator is destroyed ends
// without touching it.
#include "calendar/CalendarChangeStream.h"
#include "calendar/CalendarEventCandidate.h"
#include "calendar/CalendarPresentationState.h"
#include "calendar/CalendarProviderAuthorization.h"
#include "calendar/CalendarProviding.h"
#include "calendar/CalendarRefreshResult.h"
#include "calendar/CalendarSource.h"
#include "calendar/MeetingContext.h"
#include "foundation/Clock.h"
#include "foundation/Generation.h"
#include "foundation/OwnedTask.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class CalendarFetch;

class CalendarCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(CalendarAuthorizations authorizations READ authorizations NOTIFY authorizationsChanged)
    Q_PROPERTY(QList<CalendarEventCandidate> candidates READ candidates NOTIFY candidatesChanged)
    Q_PROPERTY(QList<CalendarEventCandidate> todayCandidates READ todayCandidates NOTIFY todayCandidatesChanged)
    Q_PROPERTY(std::optional<MeetingContext> selectedContext READ selectedContext WRITE setSelectedContext NOTIFY
                   selectedContextChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(bool isRequestingDesktopAccess READ isRequestingDesktopAccess NOTIFY isRequestingDesktopAccessChanged)
    Q_PROPERTY(CalendarSources failedSources READ failedSources NOTIFY failedSourcesChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(CalendarPresentationState presentationState READ presentationState NOTIFY presentationStateChanged)

public:
    // How long a list stays fresh after a refresh, in seconds.
    static constexpr qint64 cacheLifetime = 300;
    // The window of the meetings around now, in seconds from now.
    static constexpr qint64 windowBefore = 1800;
    static constexpr qint64 windowAfter = 43200;
    // `lastError` after a refresh in which some provider could not be read.
    static QString refreshFailedError() { return QStringLiteral("calendar_refresh_failed"); }

    // The session core builds it with the desktop calendar provider, the
    // system clock, the system time zone and a debounce of 500 ms. Nothing is
    // fetched until a caller asks.
    CalendarCoordinator(CalendarProviders providers, Clock& clock, QTimeZone timeZone,
                        std::chrono::milliseconds changeDebounce, QObject* parent = nullptr);
    ~CalendarCoordinator() override;

    // The last known access state per source (views read the macOS entry).
    CalendarAuthorizations authorizations() const { return m_authorizations; }
    // The processed meetings of the window around the last refresh.
    QList<CalendarEventCandidate> candidates() const { return m_upcoming.candidates; }
    // The processed meetings of the calendar day of the last today-refresh.
    QList<CalendarEventCandidate> todayCandidates() const { return m_today.candidates; }
    // The meeting picked for the next caption session.
    std::optional<MeetingContext> selectedContext() const { return m_selectedContext; }
    void setSelectedContext(std::optional<MeetingContext> context);
    // Whether at least one refresh call of either list waits for its fetch.
    bool isRefreshing() const { return m_isRefreshing; }
    // Whether an access request, or the refreshes after a grant, run.
    bool isRequestingDesktopAccess() const { return m_isRequestingDesktopAccess; }
    // The outcome of the latest refresh of either list.
    CalendarSources failedSources() const { return m_failedSources; }
    std::optional<QString> lastError() const { return m_lastError; }

    CalendarPresentationState presentationState() const;
    // The coordinator's clock; views stamp MeetingContext::selectedAt with it.
    QDateTime now() const { return m_clock.now(); }

    // Refreshes the meetings around now unless the last refresh is younger
    // than the cache lifetime (`force` skips that check). A call that comes
    // while a fetch of this list runs waits for that fetch.
    QCoro::Task<> refresh(bool force = false);
    // The same for today's meetings, over the calendar day of now in the
    // coordinator's time zone (23 or 25 hours on days the clocks change).
    QCoro::Task<> refreshToday(bool force = false);
    // Asks the desktop calendar provider for access; on a grant refreshes both
    // lists. Returns the state kept: `needsReconnect` when the request ended
    // without a decision, `restricted` when there is no such provider. A
    // second call while one runs returns the stored state at once.
    QCoro::Task<CalendarProviderAuthorization> requestDesktopAccess();

Q_SIGNALS:
    void authorizationsChanged();
    void candidatesChanged();
    void todayCandidatesChanged();
    void selectedContextChanged();
    void isRefreshingChanged();
    void isRequestingDesktopAccessChanged();
    void failedSourcesChanged();
    void lastErrorChanged();
    void presentationStateChanged();

private:
    enum Field : unsigned {
        AuthorizationsField = 1u << 0,
        CandidatesField = 1u << 1,
        TodayCandidatesField = 1u << 2,
        SelectedContextField = 1u << 3,
        IsRefreshingField = 1u << 4,
        IsRequestingDesktopAccessField = 1u << 5,
        FailedSourcesField = 1u << 6,
        LastErrorField = 1u << 7,
    };

    // One processed list with its cache stamp and its running fetch.
    struct CandidateList {
        explicit CandidateList(Field field)
            : field(field)
        {
        }
        const Field field;
        QList<CalendarEventCandidate> candidates;
        std::optional<QDateTime> lastRefreshAt;
        std::shared_ptr<CalendarFetch> fetch;
        quint64 appliedSequence = 0; // the fetch whose result the list shows
    };

    void startObservingProviderChanges();
    void providerDidChange();
    QCoro::Task<> debouncedRefresh(Generation::Ticket ticket);
    QCoro::Task<> refreshList(CandidateList& list, QDateTime now, QDateTime from, QDateTime to, bool force);
    void apply(const CalendarRefreshResult& result, CandidateList& list, const QDateTime& now);
    void endRefresh();

    template<class T>
    void assign(T& field, T value, Field bit)
    {
        if (field == value)
            return;
        field = std::move(value);
        m_changed |= bit;
    }
    // Emits the change signals of every field assigned a new value since the
    // last call, then the presentation state's if it changed.
    void publish();

    const CalendarProviders m_providers;
    Clock& m_clock;
    const QTimeZone m_timeZone;
    const std::chrono::milliseconds m_changeDebounce;

    CalendarAuthorizations m_authorizations;
    CandidateList m_upcoming{CandidatesField};
    CandidateList m_today{TodayCandidatesField};
    std::optional<MeetingContext> m_selectedContext;
    bool m_isRefreshing = false;
    bool m_isRequestingDesktopAccess = false;
    CalendarSources m_failedSources;
    std::optional<QString> m_lastError;

    int m_activeRefreshes = 0; // refresh calls of both lists waiting for a result
    quint64 m_fetchSequence = 0;
    unsigned m_changed = 0;
    CalendarPresentationState m_presented;
    std::vector<std::unique_ptr<CalendarChangeStream>> m_changeStreams;
    OwnedTask m_changeDebounceTask;
    Generation m_debounceGeneration; // a change makes the pending debounce stale
    Generation m_alive;              // never advanced: its tickets go stale with the coordinator
};
