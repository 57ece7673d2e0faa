// Changes of the calendar data: the debounced refresh, the cleared stamps,
// fetches that a change makes stale, and teardown.
#include "CalendarCoordinatorFixture.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

namespace {

class CalendarCoordinatorChange : public CalendarCoordinatorFixture {};

TEST_F(CalendarCoordinatorChange, ABurstOfChangesGivesOneForcedRefreshAfterTheLast)
{
    mac->events = {meeting(u"Design review"_s)};
    CalendarCoordinator& c = make();
    finish(c.refresh(false));
    mac->events = {meeting(u"Design review (moved)"_s, 14)};
    for (int i = 0; i < 5; ++i) {
        if (i)
            clock.advance(100ms);
        mac->emitChange();
    }
    clock.advance(499ms);
    EXPECT_EQ(mac->fetches.size(), 1);
    clock.advance(1ms);
    EXPECT_EQ(mac->fetches.size(), 2);
    EXPECT_EQ(titles(c.candidates()), QStringList{u"Design review (moved)"_s});
    clock.advance(10s);
    EXPECT_EQ(mac->fetches.size(), 2);
    // The debounced refresh stamped its result.
    finish(c.refresh(false));
    EXPECT_EQ(mac->fetches.size(), 2);
}

TEST_F(CalendarCoordinatorChange, TodaysListIsKeptButItsStampCleared)
{
    mac->events = {meeting(u"Design review"_s)};
    CalendarCoordinator& c = make();
    finish(c.refresh(false));
    finish(c.refreshToday(false));
    QSignalSpy today(&c, &CalendarCoordinator::todayCandidatesChanged);
    mac->events = {meeting(u"Planning"_s)};
    mac->emitChange();
    clock.advance(debounce);
    ASSERT_EQ(mac->fetches.size(), 3);
    EXPECT_EQ(mac->fetches.back().from, clock.now().addSecs(-1800)); // the list around now only
    EXPECT_EQ(titles(c.todayCandidates()), QStringList{u"Design review"_s});
    EXPECT_EQ(today.count(), 0);
    finish(c.refreshToday(false));
    EXPECT_EQ(mac->fetches.size(), 4);
    EXPECT_EQ(titles(c.todayCandidates()), QStringList{u"Planning"_s});
}

TEST_F(CalendarCoordinatorChange, AChangeMakesTheNextUnforcedRefreshOfEitherListFetch)
{
    CalendarCoordinator& c = make();
    finish(c.refresh(false));
    finish(c.refreshToday(false));
    mac->emitChange();
    finish(c.refresh(false));
    finish(c.refreshToday(false));
    EXPECT_EQ(mac->fetches.size(), 4);
}

// A fetch that began before a change may miss it: its result is shown but
// never trusted for five minutes, and a call that comes after the change does
// not join it but fetches again once it has ended.
TEST_F(CalendarCoordinatorChange, AChangeDuringAFetchLeadsToASecondFetch)
{
    enum class After { nothing, forcedCall, unforcedCall, debounce };
    const struct {
        const char* name;
        After after;
    } cases[] = {
        {"only the debounce follows", After::debounce},
        {"a forced call follows at once", After::forcedCall},
        {"an unforced call follows at once", After::unforcedCall},
        {"nothing follows before the fetch ends", After::nothing},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        mac = std::make_shared<FakeCalendarProvider>();
        mac->events = {meeting(u"Before the edit"_s)};
        CalendarCoordinator& c = make();
        mac->fetchGate.hold();
        StartedTask<> before(c.refresh(false)); // its query has read the calendar
        mac->events = {meeting(u"After the edit"_s)};
        mac->emitChange();
        std::optional<StartedTask<>> after;
        if (t.after == After::forcedCall || t.after == After::unforcedCall)
            after.emplace(c.refresh(t.after == After::forcedCall));
        if (t.after == After::debounce)
            clock.advance(debounce); // the debounced refresh finds the stale fetch
        EXPECT_EQ(mac->fetches.size(), 1);
        EXPECT_TRUE(c.isRefreshing());

        mac->fetchGate.release();
        EXPECT_TRUE(before.done());
        if (after)
            EXPECT_TRUE(after->done());
        if (t.after == After::nothing) {
            // The stale result is shown, but not stamped.
            EXPECT_EQ(titles(c.candidates()), QStringList{u"Before the edit"_s});
            finish(c.refresh(false));
        }
        EXPECT_EQ(mac->fetches.size(), 2);
        EXPECT_EQ(titles(c.candidates()), QStringList{u"After the edit"_s});
        EXPECT_FALSE(c.isRefreshing());
        // The fresh result is stamped.
        finish(c.refresh(false));
        EXPECT_EQ(mac->fetches.size(), 2);
        // A debounce still pending refreshes once more, as after any change.
        clock.advance(debounce);
        EXPECT_EQ(mac->fetches.size(), t.after == After::debounce ? 2 : 3);
        coordinator.reset();
    }
}

TEST_F(CalendarCoordinatorChange, AnOlderStaleResultNeverReplacesANewerOne)
{
    mac->events = {meeting(u"Before the edit"_s)};
    CalendarCoordinator& c = make();
    mac->fetchGate.hold();
    // The first caller refreshes again as soon as its stale result is in; the
    // providers answer that at once, before the second caller of the stale
    // fetch resumes.
    const auto refreshTwice = [](CalendarCoordinator& c) -> QCoro::Task<> {
        co_await c.refresh(false);
        co_await c.refresh(true);
    };
    StartedTask<> first(refreshTwice(c));
    StartedTask<> second(c.refresh(false));
    mac->events = {meeting(u"After the edit"_s)};
    mac->emitChange();
    mac->fetchGate.release();
    ASSERT_TRUE(first.done());
    ASSERT_TRUE(second.done());
    EXPECT_EQ(mac->fetches.size(), 2);
    EXPECT_EQ(titles(c.candidates()), QStringList{u"After the edit"_s});
    finish(c.refresh(false)); // the newer result's stamp stands
    EXPECT_EQ(mac->fetches.size(), 2);
}

TEST_F(CalendarCoordinatorChange, CallsAfterAChangeJoinAFetchThatBeganAfterIt)
{
    CalendarCoordinator& c = make();
    mac->emitChange();
    mac->fetchGate.hold();
    StartedTask<> first(c.refresh(true));
    StartedTask<> second(c.refresh(true));
    EXPECT_EQ(mac->fetches.size(), 1);
    mac->fetchGate.release();
    EXPECT_TRUE(second.done());
    EXPECT_EQ(mac->fetches.size(), 1);
    clock.advance(debounce); // the debounce's forced refresh
    EXPECT_EQ(mac->fetches.size(), 2);
}

TEST_F(CalendarCoordinatorChange, EveryChangeStreamIsSubscribedOnceAndReleasedWithTheCoordinator)
{
    auto google = std::make_shared<FakeCalendarProvider>(CalendarSource::google);
    make({mac, google});
    EXPECT_EQ(mac->liveStreams(), 1);
    EXPECT_EQ(google->liveStreams(), 1);
    coordinator.reset();
    EXPECT_EQ(mac->liveStreams(), 0);
    EXPECT_EQ(google->liveStreams(), 0);
}

TEST_F(CalendarCoordinatorChange, TeardownEndsWhatRunsWithoutTouchingTheCoordinator)
{
    auto second = std::make_shared<FakeCalendarProvider>(CalendarSource::google);
    make({mac, second});
    mac->fetchGate.hold();
    StartedTask<> refresh(coordinator->refresh(false));
    StartedTask<> today(coordinator->refreshToday(false));
    mac->emitChange(); // a debounce is pending too
    coordinator.reset();
    mac->fetchGate.release();
    // The waiting calls end; the fetches ask no further provider.
    EXPECT_TRUE(refresh.done());
    EXPECT_TRUE(today.done());
    EXPECT_TRUE(second->calls.isEmpty());
    clock.advance(debounce);
    EXPECT_EQ(mac->fetches.size(), 2);
}

} // namespace
