// The state the meeting card draws, and the access request for the desktop's
// calendars.
#include "CalendarCoordinatorFixture.h"

#include <functional>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Adds only a helper that turns an access request into a void task, so it can sit in the same
// vector of StartedTask<> that the table's steps fill.
class CalendarCoordinatorAccess : public CalendarCoordinatorFixture {
protected:
    // Awaits the request and drops its Authorization, so a request that the access gate holds can
    // be kept running until the gates open.
    static QCoro::Task<> awaitRequest(QCoro::Task<Authorization> request) { co_await request; }
};

TEST_F(CalendarCoordinatorAccess, PresentationState)
{
    using Setup = std::function<void(CalendarCoordinatorAccess&, std::vector<StartedTask<>>&)>;
    // Builds a step that scripts the provider's authorization and events, then runs a forced
    // refresh to its end, so the coordinator has stored that authorization before the state is
    // read.
    const auto refreshed = [](Authorization a, QList<CalendarEventCandidate> events = {}) -> Setup {
        return [=](CalendarCoordinatorAccess& t, auto&) {
            t.mac->authorization = a;
            t.mac->events = events;
            finish(t.coordinator->refresh(true));
        };
    };
    // Selecting a context stamped with the fake clock's time; the cases show the selection wins
    // over loading and over denied.
    const auto pick = [](CalendarCoordinatorAccess& t, auto&) {
        t.coordinator->setSelectedContext(MeetingContext::picked(meeting(u"Picked"_s), t.clock.now()));
    };
    // The gate is held before the request starts, so the request stays suspended in `running`
    // while the state is checked, and only ends when the loop releases the gates.
    const auto requesting = [](CalendarCoordinatorAccess& t, std::vector<StartedTask<>>& running) {
        t.mac->accessGate.hold();
        running.emplace_back(awaitRequest(t.coordinator->requestDesktopAccess()));
    };
    // Leaves a forced refresh suspended on the held fetch gate; `today` picks refreshToday instead
    // of refresh.
    const auto fetching = [](bool today) {
        return [today](CalendarCoordinatorAccess& t, std::vector<StartedTask<>>& running) {
            t.mac->fetchGate.hold();
            running.emplace_back(today ? t.coordinator->refreshToday(true) : t.coordinator->refresh(true));
        };
    };
    // Each case is a trace name, the steps run in order on a fresh coordinator, and the state
    // expected while anything they started still waits.
    const struct {
        const char* name;
        std::vector<Setup> steps;
        State state;
    } cases[] = {
        {"nothing known yet", {}, State::needsAccess},
        {"not determined", {refreshed(Authorization::notDetermined)}, State::needsAccess},
        {"denied", {refreshed(Authorization::denied)}, State::denied},
        {"restricted", {refreshed(Authorization::restricted)}, State::denied},
        {"needs reconnect",
         {[](CalendarCoordinatorAccess& t, auto&) {
             // An answer of notDetermined is stored as needsReconnect (see the reconnect test
             // below), which the card draws as denied.
             t.mac->accessAnswer = Authorization::notDetermined;
             // The gate is not held, so this request ends before the step returns and needs no
             // place in `running`.
             StartedTask<Authorization> call(t.coordinator->requestDesktopAccess());
         }},
         State::denied},
        {"authorized, no meetings", {refreshed(Authorization::authorized)}, State::empty},
        {"authorized, meetings", {refreshed(Authorization::authorized, {meeting(u"Sync"_s)})}, State::candidates},
        {"only today has meetings",
         {refreshed(Authorization::authorized),
          [](CalendarCoordinatorAccess& t, auto&) {
              // Only today's list gets a meeting; the expected `empty` shows that the card's state
              // follows the upcoming list alone.
              t.mac->events = {meeting(u"Sync"_s)};
              finish(t.coordinator->refreshToday(true));
          }},
         State::empty},
        {"picked while denied", {refreshed(Authorization::denied), pick}, State::selected},
        {"access request running", {requesting}, State::loading},
        {"access request running, picked", {pick, requesting}, State::selected},
        {"refresh running, no meetings yet", {fetching(false)}, State::loading},
        {"today's refresh running, no meetings yet", {refreshed(Authorization::authorized), fetching(true)},
         State::loading},
        {"refresh running over shown meetings",
         {refreshed(Authorization::authorized, {meeting(u"Sync"_s)}), fetching(false)},
         State::candidates},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new provider per case, so gates, events and counters of the last case do not carry
        // over.
        mac = std::make_shared<FakeCalendarProvider>();
        make();
        std::vector<StartedTask<>> running;
        for (const Setup& step : c.steps)
            step(*this, running);
        // Checked while every held task is still suspended; the gates open only afterwards.
        EXPECT_EQ(coordinator->presentationState(), c.state);
        mac->fetchGate.release();
        mac->accessGate.release();
        // Every task a step kept must end once both gates are open, or a case would leave a
        // coroutine waiting.
        for (const StartedTask<>& call : running)
            EXPECT_TRUE(call.done());
        // The coordinator goes before the next case replaces `mac`, so it never outlives the
        // provider it was made with.
        coordinator.reset();
    }
}

TEST_F(CalendarCoordinatorAccess, ASecondRequestWhileTheFirstWaitsReturnsTheStoredState)
{
    mac->authorization = Authorization::denied;
    CalendarCoordinator& c = make();
    mac->accessGate.hold();
    // The first request reaches the provider and stays suspended on the gate.
    StartedTask<Authorization> first(c.requestDesktopAccess());
    // The second neither waits for the first nor asks the provider; it returns at once with
    // whatever the coordinator has stored.
    StartedTask<Authorization> second(c.requestDesktopAccess());
    ASSERT_TRUE(second.done());
    EXPECT_EQ(second.value(), Authorization::notDetermined); // nothing stored yet
    // The refresh reads and stores `denied` while the first request is still held.
    finish(c.refresh(true));
    StartedTask<Authorization> third(c.requestDesktopAccess());
    ASSERT_TRUE(third.done());
    EXPECT_EQ(third.value(), Authorization::denied);
    // Only the first request reached the provider, although three were made.
    EXPECT_EQ(mac->accessRequests, 1);
    EXPECT_FALSE(first.done());
    mac->accessGate.release();
    EXPECT_TRUE(first.done());
}

TEST_F(CalendarCoordinatorAccess, AGrantShowsAccessAtOnceThenRefreshesBothListsInOrder)
{
    // The fake's default answer to a request is taken here to be a grant, since the request below
    // ends authorized.
    mac->authorization = Authorization::notDetermined;
    mac->events = {meeting(u"Design review"_s)};
    CalendarCoordinator& c = make();
    QStringList& log = mac->calls; // the provider's calls and the coordinator's signals, interleaved
    recordChanges(c, log);
    mac->accessGate.hold();
    StartedTask<Authorization> request(c.requestDesktopAccess());
    EXPECT_TRUE(c.isRequestingDesktopAccess());
    EXPECT_EQ(c.presentationState(), State::loading);
    mac->accessGate.release();
    ASSERT_TRUE(request.done());
    EXPECT_EQ(request.value(), Authorization::authorized);
    // The grant is stored and signalled before any fetch; then the upcoming list and today's list
    // are fetched in that order, each after reading the authorization again, and `requesting 0`
    // comes only after both lists are in.
    EXPECT_EQ(log, (QStringList{u"requesting 1"_s, u"request"_s, u"macOS authorized"_s,
                                u"authorization"_s, u"fetch"_s, u"candidates Design review"_s,
                                u"authorization"_s, u"fetch"_s, u"today Design review"_s,
                                u"requesting 0"_s}));
    ASSERT_EQ(mac->fetches.size(), 2);
    // The upcoming window runs from 30 minutes before now to 12 hours after it: 1800 + 43200 =
    // 45000 seconds.
    EXPECT_EQ(mac->fetches[0].from.secsTo(mac->fetches[0].to), 1800 + 43200);
    // In UTC at 09:00 on 5 January, today's window starts at that day's midnight.
    EXPECT_EQ(mac->fetches[1].from, utc(2026, 1, 5, 0));
    EXPECT_EQ(c.presentationState(), State::candidates);
}

TEST_F(CalendarCoordinatorAccess, ARequestEndingUndecidedNeedsAReconnectUntilADecisionIsRead)
{
    mac->authorization = Authorization::notDetermined;
    mac->accessAnswer = Authorization::notDetermined;
    CalendarCoordinator& c = make();
    StartedTask<Authorization> request(c.requestDesktopAccess());
    ASSERT_TRUE(request.done());
    // An answer still undecided after asking is reported as needsReconnect, and no fetch follows
    // it.
    EXPECT_EQ(request.value(), Authorization::needsReconnect);
    EXPECT_FALSE(c.isRequestingDesktopAccess());
    EXPECT_TRUE(mac->fetches.isEmpty());

    const struct {
        Authorization read;
        QString kept;
    } reads[] = {
        {Authorization::notDetermined, u"needsReconnect"_s},
        {Authorization::denied, u"denied"_s},
        {Authorization::notDetermined, u"notDetermined"_s}, // the reconnect is over
    };
    // A refresh that reads notDetermined keeps the stored needsReconnect; reading `denied`
    // replaces it, and once a decision has been read, notDetermined is stored as it stands.
    for (const auto& r : reads) {
        SCOPED_TRACE(r.kept.toStdString());
        mac->authorization = r.read;
        finish(c.refresh(true));
        EXPECT_EQ(macAccess(c.authorizations()), r.kept);
    }
}

TEST_F(CalendarCoordinatorAccess, ADeniedRequestIsStoredWithoutRefreshing)
{
    mac->authorization = Authorization::notDetermined;
    mac->accessAnswer = Authorization::denied;
    CalendarCoordinator& c = make();
    StartedTask<Authorization> request(c.requestDesktopAccess());
    ASSERT_TRUE(request.done());
    EXPECT_EQ(request.value(), Authorization::denied);
    // Only the request reached the provider: a denial triggers no authorization read and no fetch.
    EXPECT_EQ(mac->calls, QStringList{u"request"_s});
    EXPECT_EQ(c.presentationState(), State::denied);
}

TEST_F(CalendarCoordinatorAccess, WithoutADesktopCalendarProviderAccessIsRestricted)
{
    // Either with no provider at all or with only a Google one, a desktop request is answered
    // `restricted` without asking any provider.
    for (bool withGoogle : {false, true}) {
        SCOPED_TRACE(withGoogle ? "only another source" : "no provider");
        auto google = std::make_shared<FakeCalendarProvider>(CalendarSource::google);
        // `google` is made in both passes so that its zero request count can be checked even when
        // it is not given to the coordinator.
        CalendarCoordinator& c = withGoogle ? make({google}) : make({});
        StartedTask<Authorization> request(c.requestDesktopAccess());
        ASSERT_TRUE(request.done());
        EXPECT_EQ(request.value(), Authorization::restricted);
        EXPECT_EQ(macAccess(c.authorizations()), u"restricted"_s);
        EXPECT_EQ(c.presentationState(), State::denied);
        EXPECT_EQ(google->accessRequests, 0);
    }
}

TEST_F(CalendarCoordinatorAccess, ARequestOutlivingTheCoordinatorTouchesNothing)
{
    mac->accessGate.hold();
    make();
    StartedTask<Authorization> request(coordinator->requestDesktopAccess());
    // The coordinator is destroyed while its request is still held on the gate.
    coordinator.reset();
    mac->accessGate.release();
    ASSERT_TRUE(request.done());
    // The request still ends with the provider's answer, but nothing follows it: no authorization
    // is stored and no fetch starts.
    EXPECT_EQ(request.value(), Authorization::authorized);
    EXPECT_TRUE(mac->fetches.isEmpty());
}

} // namespace
