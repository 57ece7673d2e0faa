// The desktop calendar provider against a real, private Evolution Data Server.
#include "calendar/CalendarCoordinator.h"
#include "calendar/DesktopCalendarProviderError.h"
#include "calendar/eds/CalendarConsent.h"
#include "calendar/eds/EdsCalendarProvider.h"
#include "calendar/eds/EdsRegistry.h"
#include "platform/SettingsStore.h"

#include "support/EdsServices.h"
#include "support/FakeCalendarConsentPrompt.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"
#include "support/RunTask.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"

#include <libecal/libecal.h>

#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <mutex>

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using Authorization = CalendarProviderAuthorization;

namespace {

// The moment the tests call "now": a Wednesday morning, local time.
const QDateTime base(QDate(2026, 1, 7), QTime(10, 0), Qt::LocalTime);
// The seeded VTIMEZONE in seededCalendar gives this zone one fixed +0900 offset with no daylight
// rule, so any Tokyo stamp built here is its UTC instant plus nine hours.
const QTimeZone tokyo("Asia/Tokyo");

// Writes an instant in the iCalendar UTC form with a trailing Z, whatever zone the QDateTime
// carries; 09:00 UTC on 7 January 2026 becomes 20260107T090000Z.
QString utcStamp(const QDateTime& t)
{
    return t.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}
// Writes Tokyo wall-clock time without a Z, so it must be paired with a TZID=Asia/Tokyo parameter;
// 09:00 UTC on 7 January 2026 becomes 20260107T180000.
QString tokyoStamp(const QDateTime& t)
{
    return t.toTimeZone(tokyo).toString(u"yyyyMMdd'T'HHmmss"_s);
}

// Builds one VEVENT with a fixed DTSTAMP and UTC start and end; `extra` must be whole CRLF-ended
// property lines, since it is placed just before END:VEVENT.
QString event(const QString& uid, const QString& title, const QDateTime& start, const QDateTime& end,
              const QString& extra = {})
{
    // The multi-string arg fills all five markers in one pass, so a percent sign inside a title or
    // the extra lines is not read as another marker.
    return u"BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:%2\r\nDTSTART:%3\r\nDTEND:%4\r\n%5END:VEVENT\r\n"_s
        .arg(uid, title, utcStamp(start), utcStamp(end), extra);
}

// The address is in mixed case while the identity added in SetUp is lowercase, so the user is
// recognised only if addresses are compared without regard to case; %1 takes the PARTSTAT value.
const QString me = u"ATTENDEE;CN=Me;PARTSTAT=%1:mailto:Me@Example.com\r\n"_s;

// The seeded calendar: see the checks of ReadsTheSeededCalendar.
QString seededCalendar()
{
    // The weekly series sits two hours after "now", so its occurrence on the base day falls in
    // today's window but after the design review.
    const QDateTime series = base.addSecs(2 * 3600);
    // The zone block has one STANDARD part with equal offsets, so Tokyo times involve no
    // daylight-saving change.
    QString text = u"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorel tests//EN\r\n"
                   u"BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                   u"TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:JST\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"_s;
    // The review runs from 15 minutes before to 30 minutes after "now", so it is in progress at
    // the base moment; the attendee without CN gives no display name and the organizer line is no
    // attendee, which is why the checks expect only Ana Lima and Me.
    text += event(u"review"_s, u"Design review"_s, base.addSecs(-15 * 60), base.addSecs(30 * 60),
                  u"ORGANIZER;CN=Ana Lima:mailto:ana@example.com\r\n"
                  u"ATTENDEE;CN=Ana Lima;PARTSTAT=ACCEPTED:mailto:ana@example.com\r\n"_s
                      + me.arg(u"ACCEPTED"_s) + u"ATTENDEE;PARTSTAT=ACCEPTED:mailto:nocn@example.com\r\n"_s);
    // Weekly in Tokyo time, from two weeks back: last week's is excluded,
    // next week's moved an hour later.
    const QString attendees = u"ATTENDEE;CN=Kenji;PARTSTAT=ACCEPTED:mailto:kenji@example.com\r\n"_s + me.arg(u"ACCEPTED"_s);
    // COUNT=4 from 14 days back gives occurrences at -14, -7, 0 and +7 days; the EXDATE removes -7
    // and the override below replaces +7, leaving three raw events for this UID in the test's
    // window.
    text += u"BEGIN:VEVENT\r\nUID:weekly\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Tokyo sync\r\n"
            u"DTSTART;TZID=Asia/Tokyo:%1\r\nDTEND;TZID=Asia/Tokyo:%2\r\nRRULE:FREQ=WEEKLY;COUNT=4\r\n"
            u"EXDATE;TZID=Asia/Tokyo:%3\r\n%4END:VEVENT\r\n"_s
                .arg(tokyoStamp(series.addDays(-14)), tokyoStamp(series.addDays(-14).addSecs(1800)),
                     tokyoStamp(series.addDays(-7)), attendees);
    // Same UID with a RECURRENCE-ID equal to the +7-day occurrence's start, so it replaces that
    // occurrence; it starts one hour later and still lasts 30 minutes (3600 to 5400 seconds).
    text += u"BEGIN:VEVENT\r\nUID:weekly\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Tokyo sync (moved)\r\n"
            u"RECURRENCE-ID;TZID=Asia/Tokyo:%1\r\nDTSTART;TZID=Asia/Tokyo:%2\r\nDTEND;TZID=Asia/Tokyo:%3\r\n"
            u"%4END:VEVENT\r\n"_s
                .arg(tokyoStamp(series.addDays(7)), tokyoStamp(series.addDays(7).addSecs(3600)),
                     tokyoStamp(series.addDays(7).addSecs(5400)), attendees);
    // The user accepted it but STATUS:CANCELLED is set, so it is read as a raw event yet must not
    // become a meeting.
    text += event(u"cancelled"_s, u"Cancelled sync"_s, base.addSecs(3 * 3600), base.addSecs(4 * 3600),
                  u"STATUS:CANCELLED\r\n"_s + me.arg(u"ACCEPTED"_s));
    // Only the user's DECLINED answer keeps this from being a meeting.
    text += event(u"declined"_s, u"Declined review"_s, base.addSecs(4 * 3600), base.addSecs(5 * 3600),
                  me.arg(u"DECLINED"_s));
    // DATE values with an exclusive end one day later; with no attendee lines, the user's answer
    // reads as unknown.
    text += u"BEGIN:VEVENT\r\nUID:allday\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Offsite\r\n"
            u"DTSTART;VALUE=DATE:%1\r\nDTEND;VALUE=DATE:%2\r\nEND:VEVENT\r\n"_s
                .arg(base.date().toString(u"yyyyMMdd"_s), base.date().addDays(1).toString(u"yyyyMMdd"_s));
    return text + u"END:VCALENDAR\r\n"_s;
}

// Log lines of the calendar category.
std::mutex logMutex;
// Filled by captureLog, which Qt may call from any thread that logs, so every access holds
// logMutex.
QStringList calendarLog;
// The handler that was installed before captureLog; captureLog forwards each message to it, and it
// is reinstalled when capturing stops.
QtMessageHandler previousHandler = nullptr;
void captureLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only messages whose category name equals the calendar category are kept; messages without a
    // category are skipped.
    if (context.category && QByteArray(context.category) == "vantorel.calendar") {
        std::lock_guard lock(logMutex);
        calendarLog << message;
    }
    // Every message, kept or not, still reaches the earlier handler, so normal output goes on
    // while capturing.
    previousHandler(type, context, message);
}

// Captures the calendar log while it lives, for the message of a failed check.
class LogCapture {
public:
    // Clears lines left by an earlier capture before installing the handler, so text() shows only
    // this capture's lines.
    LogCapture()
    {
        {
            std::lock_guard lock(logMutex);
            calendarLog.clear();
        }
        previousHandler = qInstallMessageHandler(captureLog);
    }
    // Restores the handler saved at construction; tests that install captureLog by hand restore it
    // themselves.
    ~LogCapture() { qInstallMessageHandler(previousHandler); }
    std::string text() const
    {
        std::lock_guard lock(logMutex);
        return calendarLog.join('\n').toStdString();
    }
};

// Each test starts a private service seeded with seededCalendar, in its own temporary home, with
// fresh consent, prompt and clock; nothing is stored as consent at the start.
class EdsCalendarProviderSystemTest : public ::testing::Test {
protected:
    // The calendar and the mail identity are given before start so the service has both from its
    // first moment; the identity is how the user's attendee line is found. The fake wall time set
    // to base is the coordinator's "now".
    void SetUp() override
    {
        ASSERT_TRUE(EdsCalendarProvider::runsOnGLibMainContext());
        ASSERT_TRUE(eds.seedCalendar(seededCalendar()));
        ASSERT_TRUE(eds.addMailIdentity(u"me@example.com"_s));
        ASSERT_TRUE(eds.start()) << eds.error().toStdString();
        clock.setWall(base);
    }

    // Each call makes a separate provider sharing the fixture's consent and prompt, so consent
    // given through one is seen by all; the consent pointer stays valid because the fixture
    // outlives the provider.
    std::shared_ptr<EdsCalendarProvider> makeProvider()
    {
        EdsCalendarProvider::Options options;
        options.consent = &consent;
        options.prompt = prompt;
        return std::make_shared<EdsCalendarProvider>(options);
    }

    // Counts the calendars the registry reports enabled, opening it with a ten-second limit; -1
    // means the registry was not reachable, which makes the callers' ASSERT_GE checks fail.
    int enabledCalendars()
    {
        const EdsRegistryResult opened = runTask(EdsRegistry::open(10s));
        return opened.reachable() ? int(EdsRegistry::enabledCalendars(opened.registry.get()).size()) : -1;
    }

    // Adds an event to the local calendar as another program would.
    void createEvent(const QString& uid, const QString& title, const QDateTime& start)
    {
        // Goes straight through libecal rather than the provider, so the provider learns of the
        // event only from the service's change notifications.
        const EdsRegistryResult opened = runTask(EdsRegistry::open(10s));
        ASSERT_TRUE(opened.reachable());
        const auto source =
            GObjectPtr<ESource>::adopt(e_source_registry_ref_builtin_calendar(opened.registry.get()));
        GError* error = nullptr;
        const auto client = GObjectPtr<EClient>::adopt(
            e_cal_client_connect_sync(source.get(), E_CAL_CLIENT_SOURCE_TYPE_EVENTS, guint32(-1), nullptr, &error));
        ASSERT_TRUE(client) << (error ? error->message : "");
        // Half an hour long and accepted by the user, so it counts as a meeting in the
        // coordinator's list.
        const QString text = event(uid, title, start, start.addSecs(1800), me.arg(u"ACCEPTED"_s));
        const auto component = GObjectPtr<ICalComponent>::adopt(i_cal_component_new_from_string(text.toUtf8().constData()));
        gchar* created = nullptr;
        ASSERT_TRUE(e_cal_client_create_object_sync(E_CAL_CLIENT(client.get()), component.get(), E_CAL_OPERATION_FLAG_NONE,
                                                    &created, nullptr, &error))
            << (error ? error->message : "");
        // The created UID comes back as a newly allocated string that the caller frees; it is not
        // needed here.
        g_free(created);
    }

    TempHome home;
    EdsServices eds;
    // Members are built in declaration order, so home must come before store, whose path lies in
    // home's config directory, and store before consent, which keeps a pointer to it.
    SettingsStore store{home.configHome() + u"/vantorel/settings.json"_s};
    CalendarConsent consent{&store};
    // Shared with every provider the fixture makes; tests set `answer` before asking and read
    // `asked` afterwards.
    std::shared_ptr<FakeCalendarConsentPrompt> prompt = std::make_shared<FakeCalendarConsentPrompt>();
    FakeClock clock;
};

// An event's title and start, compared in UTC so the same instant given in different zones
// compares equal.
struct Seen {
    QString title;
    QDateTime start;
    friend bool operator==(const Seen&, const Seen&) = default;
};

} // namespace

TEST_F(EdsCalendarProviderSystemTest, ReadsTheSeededCalendar)
{
    consent.setGranted(true);
    const auto provider = makeProvider();
    // The raw list keeps every event of the window, cancelled, declined and all-day ones too; the
    // window runs from 15 days back to 8 days ahead, wide enough for the -14-day occurrence and
    // the moved one at 7 days plus one hour.
    const QList<DesktopCalendarRawEvent> raw = runTask(provider->fetchRawEvents(base.addDays(-15), base.addDays(8)));

    QList<Seen> seen;
    for (const DesktopCalendarRawEvent& e : raw)
        seen.append({e.title, e.startDate.toUTC()});
    const QDateTime series = base.addSecs(2 * 3600).toUTC();
    const QList<Seen> expected{
        {u"Design review"_s, base.addSecs(-15 * 60).toUTC()},
        {u"Tokyo sync"_s, series.addDays(-14)},
        {u"Tokyo sync"_s, series},
        {u"Tokyo sync (moved)"_s, series.addDays(7).addSecs(3600)},
        {u"Cancelled sync"_s, base.addSecs(3 * 3600).toUTC()},
        {u"Declined review"_s, base.addSecs(4 * 3600).toUTC()},
        {u"Offsite"_s, base.date().startOfDay().toUTC()},
    };
    // Size plus membership, so the order of the raw list is not checked.
    EXPECT_EQ(seen.size(), expected.size());
    for (const Seen& e : expected)
        EXPECT_TRUE(seen.contains(e)) << e.title.toStdString() << " at " << e.start.toString().toStdString();

    for (const DesktopCalendarRawEvent& e : raw) {
        SCOPED_TRACE(e.title.toStdString());
        EXPECT_EQ(e.calendarID, u"system-calendar"_s);
        if (e.title == u"Design review") {
            EXPECT_EQ(e.eventID, u"review"_s);
            EXPECT_EQ(e.currentUserStatus, CalendarParticipationStatus::accepted);
            // Names follow the order of the attendee lines; the line without CN and the organizer
            // add none.
            EXPECT_EQ(e.attendeeDisplayNames, (QStringList{u"Ana Lima"_s, u"Me"_s}));
        } else if (e.title == u"Declined review") {
            EXPECT_EQ(e.currentUserStatus, CalendarParticipationStatus::declined);
        } else if (e.title == u"Cancelled sync") {
            EXPECT_EQ(e.status, DesktopCalendarRawStatus::cancelled);
        } else if (e.title == u"Offsite") {
            EXPECT_TRUE(e.isAllDay);
            EXPECT_EQ(e.currentUserStatus, CalendarParticipationStatus::unknown);
        } else if (e.title.startsWith(u"Tokyo")) {
            EXPECT_EQ(e.eventID, u"weekly"_s);
            // Holds for the moved occurrence too, which was shifted one hour but kept its 30
            // minutes.
            EXPECT_EQ(e.endDate.toUTC(), e.startDate.toUTC().addSecs(1800));
        }
    }

    // The coordinator's two lists: cancelled, declined and all-day events
    // are no meetings; next week's occurrence is out of both windows.
    CalendarCoordinator coordinator({provider}, clock, QTimeZone::systemTimeZone(), 500ms);
    // The 500 ms given to the coordinator is its wait after a change before refreshing, as the
    // next test's clock.advance shows; here both lists are filled directly.
    runTask(coordinator.refresh(true));
    runTask(coordinator.refreshToday(true));
    // Granted consent with a running service reads as authorized under this source key.
    EXPECT_EQ(coordinator.authorizations().value(CalendarSource::macOS), Authorization::authorized);
    EXPECT_TRUE(coordinator.failedSources().isEmpty());
    // Both lists must hold the same two events in start order: the review, 15 minutes before now,
    // then today's Tokyo occurrence two hours after now; the -14-day and moved occurrences lie
    // outside both windows.
    for (const auto& list : {coordinator.candidates(), coordinator.todayCandidates()}) {
        ASSERT_EQ(list.size(), 2);
        EXPECT_EQ(list[0].title, u"Design review"_s);
        EXPECT_EQ(list[0].attendeeNames, (QStringList{u"Ana Lima"_s, u"Me"_s}));
        EXPECT_EQ(list[1].title, u"Tokyo sync"_s);
        EXPECT_EQ(list[1].startDate.toUTC(), series);
        // The candidate's names come from the raw display names through the mapper, which trims
        // them and drops blanks.
        EXPECT_EQ(list[1].attendeeNames, (QStringList{u"Kenji"_s, u"Me"_s}));
    }
}

// With nothing stored the provider is notDetermined and fetching throws; each prompt answer then
// sets the stored consent, and stopping the service turns granted consent into restricted.
TEST_F(EdsCalendarProviderSystemTest, AccessFollowsConsentAndTheServiceAndIsLogged)
{
    // Installed by hand rather than through LogCapture; it is restored once the access checks end,
    // before the log is read.
    previousHandler = qInstallMessageHandler(captureLog);
    const auto provider = makeProvider();
    EXPECT_EQ(runTask(provider->currentAuthorization()), Authorization::notDetermined);
    EXPECT_THROW(runTask(provider->fetchEvents(base, base.addDays(1))), DesktopCalendarProviderError);

    // Closing the prompt stores nothing, so authorization stays notDetermined and consent.stored()
    // stays empty.
    prompt->answer = CalendarConsentAnswer::closed;
    EXPECT_EQ(runTask(provider->requestAccess()), Authorization::notDetermined);
    EXPECT_EQ(consent.stored(), std::nullopt);
    prompt->answer = CalendarConsentAnswer::refuse;
    EXPECT_EQ(runTask(provider->requestAccess()), Authorization::denied);
    EXPECT_EQ(runTask(provider->currentAuthorization()), Authorization::denied);
    prompt->answer = CalendarConsentAnswer::allow;
    EXPECT_EQ(runTask(provider->requestAccess()), Authorization::authorized);
    EXPECT_EQ(store.string(u"calendarAccessConsent"_s), u"granted"_s);
    EXPECT_EQ(runTask(provider->currentAuthorization()), Authorization::authorized);
    EXPECT_TRUE(runTask(provider->serviceReachable()));

    ASSERT_TRUE(eds.stop());
    // Consent is still granted, but the unreachable service makes it restricted, as in the tables
    // test's row for granted and unreachable.
    EXPECT_EQ(runTask(provider->currentAuthorization()), Authorization::restricted);
    EXPECT_FALSE(runTask(provider->serviceReachable()));
    EXPECT_THROW(runTask(provider->fetchEvents(base, base.addDays(1))), DesktopCalendarProviderError);
    // With the service gone the request still ends as restricted; the prompt count shows the
    // prompt was shown on all four requests.
    EXPECT_EQ(runTask(provider->requestAccess()), Authorization::restricted);
    EXPECT_EQ(prompt->asked, 4);
    qInstallMessageHandler(previousHandler);

    // The lock is held to the end of the test while the captured lines are read.
    std::lock_guard lock(logMutex);
    // The status numbers are those of EdsCalendarTables::statusNumber: 0 after the closed prompt
    // (notDetermined), 2 after refusing (denied) and 3 after allowing (authorized).
    EXPECT_TRUE(calendarLog.contains(u"Calendar access request completed: granted=0 status=0"_s)) << calendarLog.join('\n').toStdString();
    EXPECT_TRUE(calendarLog.contains(u"Calendar access request completed: granted=0 status=2"_s));
    EXPECT_TRUE(calendarLog.contains(u"Calendar access request completed: granted=1 status=3"_s));
    // The bus tells that nobody serves the registry's name any more.
    EXPECT_TRUE(calendarLog.contains(u"Calendar access request failed: domain=g-dbus-error-quark code=2"_s))
        << calendarLog.join('\n').toStdString();
}

// Two streams and the coordinator each subscribe; a created event must reach both streams, and the
// coordinator must wait its 500 ms on the fake clock and then refresh exactly once.
TEST_F(EdsCalendarProviderSystemTest, ACreatedEventReachesEverySubscriptionAndRefreshesTheCoordinatorOnce)
{
    consent.setGranted(true);
    // Counted before the provider exists, using a registry opened just for this.
    const int calendars = enabledCalendars();
    ASSERT_GE(calendars, 1);
    // Started before the provider so its log lines from the first fill can be shown if the
    // no-change check fails.
    const LogCapture log;
    const auto provider = makeProvider();
    std::unique_ptr<CalendarChangeStream> first = provider->changeStream();
    std::unique_ptr<CalendarChangeStream> second = provider->changeStream();
    QSignalSpy firstChanges(first.get(), &CalendarChangeStream::changed);
    QSignalSpy secondChanges(second.get(), &CalendarChangeStream::changed);
    CalendarCoordinator coordinator({provider}, clock, QTimeZone::systemTimeZone(), 500ms);
    runTask(coordinator.refresh(true));
    // Before any event is added, only the design review and today's Tokyo occurrence are meetings.
    ASSERT_EQ(coordinator.candidates().size(), 2);
    // Three subscriptions (two here, the coordinator's), one view per calendar.
    ASSERT_TRUE(waitUntil([&] { return provider->liveViews() == 3 * calendars; })) << provider->liveViews();
    // Views reporting their initial contents must not emit changed; only later edits count.
    ASSERT_EQ(firstChanges.count(), 0) << "the initial fill is no change; the log:\n" << log.text();
    // Made after the first refresh so it counts only refreshes caused by new events.
    QSignalSpy refreshes(&coordinator, &CalendarCoordinator::isRefreshingChanged);

    createEvent(u"planning"_s, u"Planning"_s, base.addSecs(3600));
    // sleepers() reaching one means the coordinator now waits on the fake clock, so nothing
    // refreshes until the clock is advanced.
    ASSERT_TRUE(waitUntil([&] { return firstChanges.count() >= 1 && secondChanges.count() >= 1 && clock.sleepers() == 1; }));
    EXPECT_TRUE(refreshes.isEmpty()); // waits for the debounce
    // Advancing exactly the coordinator's 500 ms ends that wait.
    clock.advance(500ms);
    ASSERT_TRUE(waitUntil([&] { return coordinator.candidates().size() == 3; }));
    // Planning, one hour after now, sorts between the review (15 minutes before) and the Tokyo
    // occurrence (two hours after).
    EXPECT_EQ(coordinator.candidates()[1].title, u"Planning"_s);
    EXPECT_EQ(refreshes.count(), 2); // on and off: one refresh
    EXPECT_EQ(firstChanges.count(), 1);
    EXPECT_EQ(secondChanges.count(), 1);

    first.reset(); // ends that subscription and its views
    // Checked without waiting: the drop of one view per calendar happens during reset.
    EXPECT_EQ(provider->liveViews(), 2 * calendars);
    createEvent(u"retro"_s, u"Retro"_s, base.addSecs(5 * 3600));
    // Only the remaining stream sees the Retro event, taking its total from one to two.
    ASSERT_TRUE(waitUntil([&] { return secondChanges.count() == 2 && clock.sleepers() == 1; }));
    clock.advance(500ms);
    ASSERT_TRUE(waitUntil([&] { return coordinator.candidates().size() == 4; }));
    // Two more signals: one more refresh, for the second event.
    EXPECT_EQ(refreshes.count(), 4);
}

// Granting or revoking consent emits changed on an open stream; granting starts one view per
// enabled calendar and revoking removes them all.
TEST_F(EdsCalendarProviderSystemTest, ConsentChangesAreChanges)
{
    // Counted while consent is not yet given; opening the registry here does not depend on
    // consent.
    const int calendars = enabledCalendars();
    const auto provider = makeProvider();
    std::unique_ptr<CalendarChangeStream> stream = provider->changeStream();
    QSignalSpy changes(stream.get(), &CalendarChangeStream::changed);
    consent.setGranted(true);
    // Read straight after setGranted with no wait, so the stream emits during that call.
    EXPECT_EQ(changes.count(), 1);
    // With consent the subscription watches the calendars.
    ASSERT_TRUE(waitUntil([&] { return provider->liveViews() == calendars; }));
    consent.setGranted(false);
    EXPECT_EQ(changes.count(), 2);
    // Also checked without waiting: revoking consent removes the views within setGranted.
    EXPECT_EQ(provider->liveViews(), 0);
}

// A stream made while the service is down waits for the service's bus name to gain an owner, then
// opens views and emits one change; after a restart it replaces its views with new ones.
TEST_F(EdsCalendarProviderSystemTest, AWatcherStartedBeforeTheServiceFollowsItWhenItAppears)
{
    consent.setGranted(true);
    // Counted while the service still runs, before the stop below.
    const int calendars = enabledCalendars();
    ASSERT_GE(calendars, 1);
    ASSERT_TRUE(eds.stop());
    {
        std::lock_guard lock(logMutex);
        // Cleared before captureLog is installed, so the counts below include only this test's
        // lines.
        calendarLog.clear();
    }
    previousHandler = qInstallMessageHandler(captureLog);
    // Counts captured lines containing `text`, under the lock because the handler may be adding
    // lines meanwhile.
    const auto logged = [](const QString& text) {
        std::lock_guard lock(logMutex);
        return calendarLog.filter(text).size();
    };
    const auto provider = makeProvider();
    std::unique_ptr<CalendarChangeStream> stream = provider->changeStream();
    QSignalSpy changes(stream.get(), &CalendarChangeStream::changed);
    // The stream reports once that it waits for the service, and has neither views nor changes
    // yet.
    ASSERT_TRUE(waitUntil([&] { return logged(u"until the calendar service is there"_s) == 1; }));
    EXPECT_EQ(provider->liveViews(), 0);
    EXPECT_EQ(changes.count(), 0);

    // The service starts after the stream: its bus name gains an owner, the
    // stream connects (a change: there is something to read) and watches.
    ASSERT_TRUE(eds.start()) << eds.error().toStdString();
    ASSERT_TRUE(waitUntil([&] { return logged(u"Calendar service is there"_s) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return provider->liveViews() == calendars; })) << provider->liveViews();
    // Connecting counts as one change, since there is now something to read.
    EXPECT_EQ(changes.count(), 1);
    createEvent(u"planning"_s, u"Planning"_s, base.addSecs(3600));
    // An event created through the service now reaches the stream as a second change.
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 2; })) << changes.count();

    // Gone and back: the views of the old service are replaced by new ones.
    ASSERT_TRUE(eds.stop());
    ASSERT_TRUE(eds.start()) << eds.error().toStdString();
    // A second "is there" line marks the reconnection; the view count returning to the calendar
    // count shows the old views were replaced, not added to.
    ASSERT_TRUE(waitUntil([&] { return logged(u"Calendar service is there"_s) == 2; }));
    ASSERT_TRUE(waitUntil([&] { return provider->liveViews() == calendars; })) << provider->liveViews();
    // Reconnecting may itself emit changes, so only an increase from this point is checked.
    const qsizetype before = changes.count();
    createEvent(u"retro"_s, u"Retro"_s, base.addSecs(5 * 3600));
    ASSERT_TRUE(waitUntil([&] { return changes.count() > before; })) << changes.count();
    qInstallMessageHandler(previousHandler);
}
