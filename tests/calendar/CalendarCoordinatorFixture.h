#pragma once
// A calendar coordinator on a FakeClock with scripted providers, and the
// signal recorder the coordinator tests share.
#include "calendar/CalendarCoordinator.h"
#include "support/FakeCalendarProvider.h"
#include "support/FakeClock.h"
#include "support/StartedTask.h"

#include "CalendarTestEvents.h"

#include <QObject>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

class CalendarCoordinatorFixture : public ::testing::Test {
public: // table cases set the fixture up through a reference to it
    using Authorization = CalendarProviderAuthorization;
    using State = CalendarPresentationState;
    static constexpr std::chrono::milliseconds debounce{500};

    // Monday 2026-01-05 09:00 UTC.
    FakeClock clock;
    std::shared_ptr<FakeCalendarProvider> mac = std::make_shared<FakeCalendarProvider>(CalendarSource::macOS);
    std::unique_ptr<CalendarCoordinator> coordinator;

    CalendarCoordinator& make(CalendarProviders providers, QTimeZone zone = QTimeZone::utc())
    {
        coordinator = std::make_unique<CalendarCoordinator>(std::move(providers), clock, std::move(zone), debounce);
        return *coordinator;
    }
    // With the one macOS provider.
    CalendarCoordinator& make() { return make({mac}); }

    // A meeting inside the window around 09:00.
    static CalendarEventCandidate meeting(const QString& title, int hour = 11)
    {
        return calendarEvent(title, utc(2026, 1, 5, hour), utc(2026, 1, 5, hour + 1));
    }

    // Runs a refresh that nothing holds open to its end.
    static void finish(QCoro::Task<> task)
    {
        StartedTask<> call(std::move(task));
        ASSERT_TRUE(call.done());
    }

    // Awaits `call`, then notes whether the coordinator still refreshes (for
    // a call that other calls overlap).
    static QCoro::Task<> noteRefreshingAfter(QCoro::Task<> call, CalendarCoordinator& c, bool& refreshing)
    {
        co_await call;
        refreshing = c.isRefreshing();
    }

    // Lets held fetches and requests go before the coordinator and the
    // providers are destroyed, so no coroutine is left suspended.
    void TearDown() override
    {
        mac->fetchGate.release();
        mac->accessGate.release();
    }
};

// The macOS entry of `authorizations`, as a word.
inline QString macAccess(const CalendarAuthorizations& authorizations)
{
    if (!authorizations.contains(CalendarSource::macOS))
        return QStringLiteral("none");
    static const char* const names[] = {"notDetermined", "authorized", "denied", "restricted", "needsReconnect"};
    return QString::fromLatin1(names[int(authorizations.value(CalendarSource::macOS))]);
}

// Appends a line to `log` whenever one of the coordinator's observed fields
// changes, naming the field and its new value where that is short.
inline void recordChanges(CalendarCoordinator& c, QStringList& log)
{
    using C = CalendarCoordinator;
    QObject::connect(&c, &C::authorizationsChanged, &c,
                     [&c, &log] { log << QStringLiteral("macOS ") + macAccess(c.authorizations()); });
    QObject::connect(&c, &C::candidatesChanged, &c, [&c, &log] {
        log << QStringLiteral("candidates ") + titles(c.candidates()).join(u',');
    });
    QObject::connect(&c, &C::todayCandidatesChanged, &c, [&c, &log] {
        log << QStringLiteral("today ") + titles(c.todayCandidates()).join(u',');
    });
    QObject::connect(&c, &C::selectedContextChanged, &c, [&log] { log << QStringLiteral("selected"); });
    QObject::connect(&c, &C::isRefreshingChanged, &c, [&c, &log] {
        log << QStringLiteral("refreshing %1").arg(c.isRefreshing());
    });
    QObject::connect(&c, &C::isRequestingDesktopAccessChanged, &c, [&c, &log] {
        log << QStringLiteral("requesting %1").arg(c.isRequestingDesktopAccess());
    });
    QObject::connect(&c, &C::failedSourcesChanged, &c, [&c, &log] {
        log << QStringLiteral("failed %1").arg(c.failedSources().size());
    });
    QObject::connect(&c, &C::lastErrorChanged, &c, [&c, &log] {
        log << QStringLiteral("error ") + c.lastError().value_or(QStringLiteral("none"));
    });
}
