/*
 * Checks the conversion rules under the desktop calendar provider: iCalendar STATUS and PARTSTAT
 * texts to enums, stored consent text plus service reachability to an authorization and its logged
 * number, a raw event to a calendar candidate, and the consent store's reading and writing. Each
 * table pairs an input with its expected result and runs it under SCOPED_TRACE, so a failure names
 * its row.
 */
#include "calendar/DesktopCalendarEventMapper.h"
#include "calendar/eds/CalendarConsent.h"
#include "calendar/eds/EdsCalendarTables.h"
#include "platform/SettingsStore.h"

#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Authorization = CalendarProviderAuthorization;

TEST(EdsCalendarTables, StatusAndParticipationFromICalendarTexts)
{
    using R = DesktopCalendarRawStatus;
    // STATUS is matched without regard to case; absent, empty, NEEDS-ACTION and unknown values all
    // give none.
    const struct {
        std::optional<QString> status;
        R expected;
    } statuses[] = {{u"CONFIRMED"_s, R::confirmed}, {u"TENTATIVE"_s, R::tentative}, {u"CANCELLED"_s, R::cancelled},
                    {u"cancelled"_s, R::cancelled}, {std::nullopt, R::none},       {u"NEEDS-ACTION"_s, R::none},
                    {u"X-OTHER"_s, R::none},        {u""_s, R::none}};
    for (const auto& c : statuses) {
        SCOPED_TRACE(c.status.value_or(u"(absent)"_s).toStdString());
        EXPECT_EQ(EdsCalendarTables::rawStatus(c.status), c.expected);
    }

    using P = CalendarParticipationStatus;
    // A missing PARTSTAT counts as needsAction, the iCalendar default; case does not matter, and
    // values other than the four answers give unknown.
    const struct {
        std::optional<QString> partstat;
        P expected;
    } answers[] = {{std::nullopt, P::needsAction},   {u"NEEDS-ACTION"_s, P::needsAction}, {u"ACCEPTED"_s, P::accepted},
                   {u"accepted"_s, P::accepted},     {u"DECLINED"_s, P::declined},        {u"TENTATIVE"_s, P::tentative},
                   {u"DELEGATED"_s, P::unknown},     {u"COMPLETED"_s, P::unknown},        {u"IN-PROCESS"_s, P::unknown},
                   {u"X-MAYBE"_s, P::unknown}};
    for (const auto& c : answers) {
        SCOPED_TRACE(c.partstat.value_or(u"(absent)"_s).toStdString());
        EXPECT_EQ(EdsCalendarTables::participation(c.partstat), c.expected);
    }
}

TEST(EdsCalendarTables, AuthorizationFromConsentAndReachability)
{
    // Only the exact text "granted" with a reachable service gives authorized; other texts,
    // "Granted" included, give restricted; "denied" holds whether or not the service runs; no
    // stored text gives notDetermined.
    const struct {
        std::optional<QString> consent;
        bool reachable;
        Authorization expected;
        // The number written in the provider's log lines; in these rows notDetermined is 0,
        // restricted 1, denied 2 and authorized 3.
        long logged;
    } cases[] = {
        {std::nullopt, false, Authorization::notDetermined, 0}, {std::nullopt, true, Authorization::notDetermined, 0},
        {u"denied"_s, false, Authorization::denied, 2},         {u"denied"_s, true, Authorization::denied, 2},
        {u"granted"_s, true, Authorization::authorized, 3},     {u"granted"_s, false, Authorization::restricted, 1},
        {u"yes"_s, true, Authorization::restricted, 1},         {u"Granted"_s, true, Authorization::restricted, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.consent.value_or(u"(none)"_s).toStdString() + (c.reachable ? " reachable" : " unreachable"));
        const Authorization result = EdsCalendarTables::authorization(c.consent, c.reachable);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(EdsCalendarTables::statusNumber(result), c.logged);
    }
}

TEST(DesktopCalendarEventMapper, TrimsNamesDropsBlanksKeepsRepeatsAndOrder)
{
    DesktopCalendarRawEvent raw;
    raw.eventID = u"uid-1"_s;
    raw.calendarID = u"system-calendar"_s;
    raw.calendarTitle = u"Personal"_s;
    raw.title = u"  Design review "_s;
    raw.startDate = QDateTime(QDate(2026, 1, 5), QTime(9, 30), QTimeZone::utc());
    raw.endDate = raw.startDate.addSecs(1800);
    raw.status = DesktopCalendarRawStatus::tentative;
    raw.currentUserStatus = CalendarParticipationStatus::accepted;
    // " Ana " trims to Ana, the all-space and empty entries vanish, the newline and tab around Bo
    // go, and the second Ana stays as a repeat.
    raw.attendeeDisplayNames = {u" Ana "_s, u"   "_s, u"\nBo\t"_s, u""_s, u"Ana"_s};

    const CalendarEventCandidate c = DesktopCalendarEventMapper::map(raw);
    EXPECT_EQ(c.attendeeNames, (QStringList{u"Ana"_s, u"Bo"_s, u"Ana"_s}));
    EXPECT_EQ(c.title, raw.title); // kept as written
    // The raw IDs and calendar title are stored under the single source key that the candidate's
    // sources set names.
    EXPECT_EQ(c.providerEventIDs.value(CalendarSource::macOS), u"uid-1"_s);
    EXPECT_EQ(c.sourceCalendarIDs.value(CalendarSource::macOS), u"system-calendar"_s);
    EXPECT_EQ(c.sourceNames.value(CalendarSource::macOS), u"Personal"_s);
    EXPECT_EQ(c.startDate, raw.startDate);
    EXPECT_EQ(c.endDate, raw.endDate);
    EXPECT_EQ(c.participationStatus, CalendarParticipationStatus::accepted);
    EXPECT_FALSE(c.isCancelled); // tentative is not cancelled
    EXPECT_EQ(c.sources, CalendarSources{CalendarSource::macOS});

    // Only the cancelled status sets isCancelled.
    for (const auto& [status, cancelled] : {std::pair{DesktopCalendarRawStatus::cancelled, true},
                                            std::pair{DesktopCalendarRawStatus::none, false},
                                            std::pair{DesktopCalendarRawStatus::confirmed, false}}) {
        raw.status = status;
        EXPECT_EQ(DesktopCalendarEventMapper::map(raw).isCancelled, cancelled);
    }
    raw.attendeeDisplayNames = {u" "_s};
    raw.isAllDay = true;
    // A list of only blank names becomes empty, and isAllDay passes through unchanged.
    EXPECT_TRUE(DesktopCalendarEventMapper::map(raw).attendeeNames.isEmpty());
    EXPECT_TRUE(DesktopCalendarEventMapper::map(raw).isAllDay);
}

TEST(CalendarConsent, StoresTheAnswerAndAnnouncesOnlyChanges)
{
    TempHome home;
    SettingsStore store(home.configHome() + u"/consent.json"_s);
    CalendarConsent consent(&store);
    QSignalSpy changed(&consent, &CalendarConsent::changed);
    EXPECT_EQ(consent.stored(), std::nullopt);

    EXPECT_TRUE(consent.setGranted(true));
    EXPECT_EQ(store.string(u"calendarAccessConsent"_s), u"granted"_s);
    // setGranted returns true even when the value does not change, but only the first grant
    // emitted changed.
    EXPECT_TRUE(consent.setGranted(true));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(consent.setGranted(false));
    EXPECT_EQ(consent.stored(), u"denied"_s);
    EXPECT_EQ(changed.count(), 2);

    // Another program's text is read back as it is (the tables call it restricted).
    store.setValue(u"calendarAccessConsent"_s, u"maybe"_s);
    EXPECT_EQ(consent.stored(), u"maybe"_s);
    // A stored value that is not text reads back as an empty string, not as no answer.
    store.setValue(u"calendarAccessConsent"_s, 1);
    EXPECT_EQ(consent.stored(), u""_s);
    store.remove(u"calendarAccessConsent"_s);
    // Only removing the key brings back the no-answer state.
    EXPECT_EQ(consent.stored(), std::nullopt);
}
