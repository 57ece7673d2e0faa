// Refreshing the two candidate lists: the five-minute cache, shared fetches,
// the windows asked for and the failure record.
#include "CalendarCoordinatorFixture.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;

namespace {

class CalendarCoordinatorRefresh : public CalendarCoordinatorFixture {};

// Each step advances the fake clock, runs one refresh of the chosen list, and checks the total
// number of fetches so far.
TEST_F(CalendarCoordinatorRefresh, CacheLastsFiveMinutesPerList)
{
    mac->events = {meeting(u"Design review"_s)};
    CalendarCoordinator& c = make();
    const struct {
        const char* step;
        double advance;  // seconds, before the step
        bool today;      // refreshToday instead of refresh
        bool force;
        int fetches;     // total after the step
    } steps[] = {
        {"first refresh", 0, false, false, 1},
        {"at once again", 0, false, false, 1},
        {"today has its own cache", 0, true, false, 2},
        {"299 s later", 299, false, false, 2},
        {"299 s later, today", 0, true, false, 2},
        {"300 s later, today", 1, true, false, 3},
        {"300 s later", 0, false, false, 4},
        {"forced", 0, false, true, 5},
        {"right after the forced one", 0, false, false, 5},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        clock.advance(s.advance);
        finish(s.today ? c.refreshToday(s.force) : c.refresh(s.force));
        EXPECT_EQ(mac->fetches.size(), s.fetches);
    }
    EXPECT_EQ(titles(c.candidates()), QStringList{u"Design review"_s});
    EXPECT_EQ(titles(c.todayCandidates()), QStringList{u"Design review"_s});
}

TEST_F(CalendarCoordinatorRefresh, AStampInTheFutureIsNotFresh)
{
    CalendarCoordinator& c = make();
    finish(c.refresh(false));
    finish(c.refreshToday(false));
    // Moving the wall clock back a minute puts both stamps in the future; neither counts as fresh,
    // so both lists fetch again, giving 4 fetches in all.
    clock.setWall(clock.now().addSecs(-60)); // the wall clock went back a minute
    finish(c.refresh(false));
    finish(c.refreshToday(false));
    EXPECT_EQ(mac->fetches.size(), 4);
}

// Two unforced calls made while a fetch is held share that one fetch, and isRefreshing goes up and
// down only once each.
TEST_F(CalendarCoordinatorRefresh, OverlappingCallsShareOneFetch)
{
    mac->events = {meeting(u"Design review"_s)};
    CalendarCoordinator& c = make();
    QStringList log;
    recordChanges(c, log);
    mac->fetchGate.hold();

    bool refreshingAfterFirst = false;
    // Records isRefreshing at the moment the first call resumes, while the second call has not yet
    // had its turn.
    StartedTask<> first(noteRefreshingAfter(c.refresh(false), c, refreshingAfterFirst));
    StartedTask<> second(c.refresh(false));
    EXPECT_EQ(mac->fetches.size(), 1);
    EXPECT_TRUE(c.isRefreshing());

    mac->fetchGate.release();
    EXPECT_TRUE(first.done());
    EXPECT_TRUE(second.done());
    EXPECT_TRUE(refreshingAfterFirst); // the second call still waited for its result
    EXPECT_FALSE(c.isRefreshing());
    EXPECT_EQ(mac->fetches.size(), 1);
    // One authorization read and one list change between a single rise and fall of the refreshing
    // flag.
    EXPECT_EQ(log, (QStringList{u"refreshing 1"_s, u"macOS authorized"_s, u"candidates Design review"_s,
                                u"refreshing 0"_s}));
}

TEST_F(CalendarCoordinatorRefresh, ObserversSeeTheEndOfLoadingTogetherWithTheNewList)
{
    mac->events = {meeting(u"Design review"_s)};
    CalendarCoordinator& c = make();
    QStringList log;
    recordChanges(c, log);
    // Holds the presentation state read inside each handler, in signal order, as the card would
    // see it.
    QList<State> seen; // the card's state at every signal
    for (auto signal : {&CalendarCoordinator::authorizationsChanged, &CalendarCoordinator::candidatesChanged,
                        &CalendarCoordinator::isRefreshingChanged})
        QObject::connect(&c, signal, &c, [&] { seen << c.presentationState(); });
    mac->fetchGate.hold();
    StartedTask<> call(c.refresh(false));
    mac->fetchGate.release();
    ASSERT_TRUE(call.done());
    EXPECT_EQ(log, (QStringList{u"refreshing 1"_s, u"macOS authorized"_s, u"candidates Design review"_s,
                                u"refreshing 0"_s}));
    // Never `empty` in between: the list is in before the first signal of the end.
    EXPECT_EQ(seen, (QList<State>{State::loading, State::candidates, State::candidates, State::candidates}));
}

// A forced call made while an unforced fetch runs waits for that fetch instead of starting a
// second one.
TEST_F(CalendarCoordinatorRefresh, AForcedCallJoinsTheRunningFetch)
{
    CalendarCoordinator& c = make();
    mac->fetchGate.hold();
    StartedTask<> first(c.refresh(false));
    StartedTask<> forced(c.refresh(true));
    mac->fetchGate.release();
    EXPECT_TRUE(forced.done());
    EXPECT_EQ(mac->fetches.size(), 1);
}

// The two lists never share a fetch, so overlapping refreshes of both start two fetches.
TEST_F(CalendarCoordinatorRefresh, BothListsOverlappingMakeTwoFetches)
{
    mac->events = {meeting(u"Design review"_s)};
    CalendarCoordinator& c = make();
    mac->fetchGate.hold();
    bool refreshingAfterFirst = false;
    StartedTask<> upcoming(noteRefreshingAfter(c.refresh(false), c, refreshingAfterFirst));
    StartedTask<> today(c.refreshToday(false));
    EXPECT_EQ(mac->fetches.size(), 2);

    mac->fetchGate.release();
    EXPECT_TRUE(upcoming.done());
    EXPECT_TRUE(today.done());
    // When the upcoming call resumes, the other list's fetch still counts as refreshing.
    EXPECT_TRUE(refreshingAfterFirst);
    EXPECT_FALSE(c.isRefreshing());
    EXPECT_EQ(c.candidates().size(), 1);
    EXPECT_EQ(c.todayCandidates().size(), 1);
}

TEST_F(CalendarCoordinatorRefresh, WindowsAroundNowAndTheCalendarDay)
{
    // The zone's rules come from the system's time zone data; without them the daylight-saving
    // cases cannot be checked.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    CalendarCoordinator& c = make({mac}, berlin);
    const struct {
        const char* day;
        QDateTime now;
        QDateTime midnight; // the local midnight that starts the day
        qint64 hours;
    } cases[] = {
        {"a plain day", utc(2026, 1, 5, 9), utc(2026, 1, 4, 23), 24},
        {"clocks go forward", utc(2026, 3, 29, 10), utc(2026, 3, 28, 23), 23},
        {"clocks go back", utc(2026, 10, 25, 10), utc(2026, 10, 24, 22), 25},
        {"just after local midnight", utc(2026, 1, 5, 23, 30), utc(2026, 1, 5, 23), 24},
    };
    for (const auto& d : cases) {
        SCOPED_TRACE(d.day);
        clock.setWall(d.now);
        mac->fetches.clear();
        finish(c.refresh(true));
        finish(c.refreshToday(true));
        ASSERT_EQ(mac->fetches.size(), 2);
        // The upcoming window stays 30 minutes before to 12 hours after now, whatever the zone.
        EXPECT_EQ(mac->fetches[0].from, d.now.addSecs(-1800));
        EXPECT_EQ(mac->fetches[0].to, d.now.addSecs(43200));
        EXPECT_EQ(mac->fetches[1].from, d.midnight);
        EXPECT_EQ(mac->fetches[1].from.secsTo(mac->fetches[1].to), d.hours * 3600);
    }
}

TEST_F(CalendarCoordinatorRefresh, AFailedFetchIsRecordedUntilTheNextGoodOne)
{
    auto google = std::make_shared<FakeCalendarProvider>(CalendarSource::google);
    google->events = {calendarEvent(u"Planning"_s, utc(2026, 1, 5, 13), utc(2026, 1, 5, 14), CalendarSource::google)};
    mac->events = {meeting(u"Design review"_s)};
    // One scripted entry with no value: macOS's first fetch fails, and its later fetches are taken
    // to succeed.
    mac->fetchScript = {std::nullopt};
    CalendarCoordinator& c = make({mac, google});

    finish(c.refresh(false));
    EXPECT_EQ(c.failedSources(), CalendarSources{CalendarSource::macOS});
    EXPECT_EQ(c.lastError(), CalendarCoordinator::refreshFailedError());
    EXPECT_EQ(c.lastError(), u"calendar_refresh_failed"_s);
    // The other provider's meetings are shown, the failed one's access is kept.
    EXPECT_EQ(titles(c.candidates()), QStringList{u"Planning"_s});
    EXPECT_EQ(c.authorizations().value(CalendarSource::macOS), Authorization::authorized);
    EXPECT_EQ(c.presentationState(), State::candidates);

    // A refresh of either list overwrites the record.
    finish(c.refreshToday(false));
    EXPECT_TRUE(c.failedSources().isEmpty());
    EXPECT_EQ(c.lastError(), std::nullopt);
    finish(c.refresh(true));
    // Both sources' meetings are merged, Design review (11:00) before Planning (13:00).
    EXPECT_EQ(titles(c.candidates()), (QStringList{u"Design review"_s, u"Planning"_s}));
}

TEST_F(CalendarCoordinatorRefresh, AProviderWithoutAccessIsNeitherFetchedNorFailed)
{
    mac->authorization = Authorization::denied;
    CalendarCoordinator& c = make();
    finish(c.refresh(false));
    // Without access the provider is never fetched, and skipping it is not recorded as a failure.
    EXPECT_TRUE(mac->fetches.isEmpty());
    EXPECT_TRUE(c.failedSources().isEmpty());
    EXPECT_EQ(c.authorizations().value(CalendarSource::macOS), Authorization::denied);
}

TEST_F(CalendarCoordinatorRefresh, EqualValuesNotifyNobody)
{
    mac->events = {meeting(u"Design review"_s)};
    CalendarCoordinator& c = make();
    finish(c.refresh(false));
    QStringList log;
    recordChanges(c, log);
    QSignalSpy presentation(&c, &CalendarCoordinator::presentationStateChanged);

    // A forced refresh that finds the same values emits nothing, not even the refreshing flag,
    // since the fetch ends without waiting.
    finish(c.refresh(true)); // the same answer again; nothing waits long enough to show loading
    EXPECT_EQ(log, QStringList{});

    const MeetingContext picked = MeetingContext::picked(c.candidates().front(), c.now());
    c.setSelectedContext(picked);
    c.setSelectedContext(picked);
    // Setting an equal context twice signals only once.
    EXPECT_EQ(log, QStringList{u"selected"_s});
    EXPECT_EQ(presentation.count(), 1);

    // Picking the same meeting a moment later is another context.
    clock.advance(1);
    const MeetingContext again = MeetingContext::picked(c.candidates().front(), c.now());
    // Contexts differ by the time of picking, so the same meeting picked later is a new value.
    EXPECT_NE(again, picked);
    c.setSelectedContext(again);
    EXPECT_EQ(log, (QStringList{u"selected"_s, u"selected"_s}));
    // The state stays `selected`, so no state signal follows the new selection.
    EXPECT_EQ(presentation.count(), 1); // still `selected`
    c.setSelectedContext(std::nullopt);
    EXPECT_EQ(c.presentationState(), State::candidates);
    EXPECT_EQ(presentation.count(), 2);
}

} // namespace
