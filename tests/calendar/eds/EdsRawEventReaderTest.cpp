/*
 * Feeds iCalendar text to EdsRawEventReader::readText with a fixed context of calendar ID,
 * calendar title and the user's two addresses, and checks the raw events returned: times, all-day
 * flag, title, status, the user's answer and attendee names. readOne wraps a VEVENT body in a
 * calendar with a fixed +0900 Tokyo zone and the UID event-1, and expects exactly one event back.
 * The last test covers several events in one text, an event that is left out, and address
 * normalising.
 */
#include "calendar/eds/EdsRawEventReader.h"

#include "support/QtPrinters.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using P = CalendarParticipationStatus;

namespace {

// The calendar ID and title are copied onto every event; an attendee line with either address is
// the user's.
const EdsEventContext context{u"system-calendar"_s, u"Personal"_s, {u"me@example.com"_s, u"me.alias@example.com"_s}};

QDateTime utc(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

// Floating times and DATE values are expected in local time, so those rows hold in any test time
// zone.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

// One VEVENT between the lines of `body`.
DesktopCalendarRawEvent readOne(const QString& body)
{
    // The zone has one +0900 offset, so TZID=Asia/Tokyo 18:00 is 09:00 UTC, as the TZID row
    // expects.
    const QString text = u"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vantorel tests//EN\r\n"
                         u"BEGIN:VTIMEZONE\r\nTZID:Asia/Tokyo\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                         u"TZOFFSETFROM:+0900\r\nTZOFFSETTO:+0900\r\nTZNAME:JST\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                         u"BEGIN:VEVENT\r\nUID:event-1\r\n"_s
                         + body + u"END:VEVENT\r\nEND:VCALENDAR\r\n"_s;
    const QList<DesktopCalendarRawEvent> events = EdsRawEventReader::readText(text, context);
    EXPECT_EQ(events.size(), 1);
    // value(0) gives a default event when the list is empty, so the field checks fail instead of
    // reading past the end.
    return events.value(0);
}

} // namespace

TEST(EdsRawEventReader, TimesTitlesAndStatusFromICalendarText)
{
    // In these rows the DURATION form ends at start plus PT45M, 09:30 to 10:15; a DATE end is
    // exclusive, so 5 to 7 January covers two days; a DATE start without end lasts one day; a
    // missing SUMMARY gives an empty title; markup is kept as text.
    const struct {
        const char* name;
        QString body;
        QDateTime start;
        QDateTime end;
        bool allDay;
        QString title;
        DesktopCalendarRawStatus status;
    } cases[] = {
        {"UTC start and end", u"DTSTART:20260105T093000Z\r\nDTEND:20260105T100000Z\r\nSUMMARY:Standup\r\n"_s,
         utc(2026, 1, 5, 9, 30), utc(2026, 1, 5, 10), false, u"Standup"_s, DesktopCalendarRawStatus::none},
        {"DURATION instead of DTEND", u"DTSTART:20260105T093000Z\r\nDURATION:PT45M\r\nSUMMARY:Sync\r\n"
                                      u"STATUS:CONFIRMED\r\n"_s,
         utc(2026, 1, 5, 9, 30), utc(2026, 1, 5, 10, 15), false, u"Sync"_s, DesktopCalendarRawStatus::confirmed},
        {"DATE start and end", u"DTSTART;VALUE=DATE:20260105\r\nDTEND;VALUE=DATE:20260107\r\nSUMMARY:Offsite\r\n"_s,
         local(2026, 1, 5), local(2026, 1, 7), true, u"Offsite"_s, DesktopCalendarRawStatus::none},
        {"DATE without end lasts a day", u"DTSTART;VALUE=DATE:20260105\r\nSUMMARY:Holiday\r\n"_s, local(2026, 1, 5),
         local(2026, 1, 6), true, u"Holiday"_s, DesktopCalendarRawStatus::none},
        {"no SUMMARY", u"DTSTART:20260105T093000Z\r\nDTEND:20260105T100000Z\r\nSTATUS:CANCELLED\r\n"_s,
         utc(2026, 1, 5, 9, 30), utc(2026, 1, 5, 10), false, u""_s, DesktopCalendarRawStatus::cancelled},
        {"TZID", u"DTSTART;TZID=Asia/Tokyo:20260105T180000\r\nDTEND;TZID=Asia/Tokyo:20260105T183000\r\n"
                 u"SUMMARY:Tokyo sync\r\nSTATUS:TENTATIVE\r\n"_s,
         utc(2026, 1, 5, 9), utc(2026, 1, 5, 9, 30), false, u"Tokyo sync"_s, DesktopCalendarRawStatus::tentative},
        {"floating time is local", u"DTSTART:20260105T093000\r\nDTEND:20260105T100000\r\nSUMMARY:Local\r\n"_s,
         local(2026, 1, 5, 9, 30), local(2026, 1, 5, 10), false, u"Local"_s, DesktopCalendarRawStatus::none},
        {"markup stays text", u"DTSTART:20260105T093000Z\r\nDTEND:20260105T100000Z\r\nSUMMARY:<b>x</b>\r\n"_s,
         utc(2026, 1, 5, 9, 30), utc(2026, 1, 5, 10), false, u"<b>x</b>"_s, DesktopCalendarRawStatus::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopCalendarRawEvent raw = readOne(c.body);
        EXPECT_EQ(raw.startDate, c.start);
        EXPECT_EQ(raw.endDate, c.end);
        EXPECT_EQ(raw.isAllDay, c.allDay);
        EXPECT_EQ(raw.title, c.title);
        EXPECT_EQ(raw.status, c.status);
        // The UID and the context fields are the same in every row.
        EXPECT_EQ(raw.eventID, u"event-1"_s);
        EXPECT_EQ(raw.calendarID, u"system-calendar"_s);
        EXPECT_EQ(raw.calendarTitle, u"Personal"_s);
    }
}

// The user is matched without regard to case in the address and the mailto prefix, which may also
// be missing; an alias counts, the first matching line wins, and a missing PARTSTAT gives
// needsAction.
TEST(EdsRawEventReader, AttendeesAndTheUsersAnswer)
{
    const QString times = u"DTSTART:20260105T093000Z\r\nDTEND:20260105T100000Z\r\nSUMMARY:Review\r\n"_s;
    // Names come only from CN values, in line order and untrimmed, the user's own included; quotes
    // around a CN are removed, lines without CN add no name, and the organizer adds none. The
    // answer is unknown when no attendee line is the user's.
    const struct {
        const char* name;
        QString attendees;
        P status;
        QStringList names;
    } cases[] = {
        {"address in another case, with CNs",
         u"ORGANIZER;CN=Org:mailto:org@example.com\r\n"
         u"ATTENDEE;CN=Ana Lima;PARTSTAT=ACCEPTED:mailto:ana@example.com\r\n"
         u"ATTENDEE;CN=\"Lee, Bo\";PARTSTAT=DECLINED:mailto:Me@Example.COM\r\n"_s,
         P::declined, {u"Ana Lima"_s, u"Lee, Bo"_s}},
        {"MAILTO in capitals, no PARTSTAT", u"ATTENDEE;CN=Me:MAILTO:me@example.com\r\n"_s, P::needsAction, {u"Me"_s}},
        {"address without mailto", u"ATTENDEE;PARTSTAT=TENTATIVE:me@example.com\r\n"_s, P::tentative, {}},
        {"an alias of the user", u"ATTENDEE;PARTSTAT=ACCEPTED:mailto:me.alias@example.com\r\n"_s, P::accepted, {}},
        {"the first of the user's lines counts",
         u"ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.com\r\n"
         u"ATTENDEE;PARTSTAT=DECLINED:mailto:me.alias@example.com\r\n"_s,
         P::accepted, {}},
        {"delegated", u"ATTENDEE;PARTSTAT=DELEGATED:mailto:me@example.com\r\n"_s, P::unknown, {}},
        {"user not invited", u"ATTENDEE;CN=Ana;PARTSTAT=ACCEPTED:mailto:ana@example.com\r\n"
                             u"ATTENDEE;CN=\" \";PARTSTAT=ACCEPTED:mailto:cy@example.com\r\n"_s,
         P::unknown, {u"Ana"_s, u" "_s}},
        {"organizer without attendee lines", u"ORGANIZER;CN=Me:mailto:me@example.com\r\n"_s, P::unknown, {}},
        {"no attendees", u""_s, P::unknown, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopCalendarRawEvent raw = readOne(times + c.attendees);
        EXPECT_EQ(raw.currentUserStatus, c.status);
        EXPECT_EQ(raw.attendeeDisplayNames, c.names);
    }
}

// Events without DTSTART are left out; the others keep their order.
TEST(EdsRawEventReader, EveryEventOfACalendarAndNormalisedAddresses)
{
    const QString text = u"BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"
                         u"BEGIN:VEVENT\r\nUID:a\r\nDTSTART:20260105T090000Z\r\nSUMMARY:A\r\nEND:VEVENT\r\n"
                         u"BEGIN:VEVENT\r\nUID:no-start\r\nSUMMARY:B\r\nEND:VEVENT\r\n"
                         u"BEGIN:VEVENT\r\nUID:c\r\nDTSTART:20260105T100000Z\r\nSUMMARY:C\r\nEND:VEVENT\r\n"
                         u"END:VCALENDAR\r\n"_s;
    const QList<DesktopCalendarRawEvent> events = EdsRawEventReader::readText(text, context);
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events[0].eventID, u"a"_s);
    EXPECT_EQ(events[0].endDate, events[0].startDate); // no end, no duration: an instant
    EXPECT_EQ(events[1].eventID, u"c"_s);
    // Text that is not a calendar yields an empty list.
    EXPECT_TRUE(EdsRawEventReader::readText(u"not a calendar"_s, context).isEmpty());

    // Normalising trims, drops a mailto prefix in any case and lowercases the rest.
    EXPECT_EQ(EdsRawEventReader::normalizedAddress(u" MailTo:Me@Example.com "_s), u"me@example.com"_s);
    EXPECT_EQ(EdsRawEventReader::normalizedAddress(u"me@example.com"_s), u"me@example.com"_s);
}
