/*
 * Exercises the calendar candidate policy from title text up to the ordered list: normalizedTitle
 * feeds fingerprint, which both names an event and decides which candidates are merged as one
 * meeting. process filters out meetings the user does not attend, merges matching candidates, and
 * orders the rest by bucket. The bucket depends on now and on the start of today, which startOfDay
 * takes in the given time zone.
 */
#include "calendar/CalendarCandidatePolicy.h"

#include "CalendarTestEvents.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;
namespace Policy = CalendarCandidatePolicy;

namespace {

// With this zone the start of today is UTC midnight, so "ended today" means ended on or after
// 00:00 UTC of now's date.
const QTimeZone utcZone = QTimeZone::utc();

} // namespace

TEST(CalendarCandidatePolicy, NormalizedTitle)
{
    // The cases expect case folding, compatibility forms (full-width letters, ligatures) and
    // composed accents to become one form, and each white-space run to collapse to one space with
    // none at either end.
    const struct {
        QString text;
        QString normalized;
    } cases[] = {
        {u" Weekly\tSYNC "_s, u"weekly sync"_s},
        {u"Weekly \t \n SYNC"_s, u"weekly sync"_s},
        {u"Ana\u00A0Lee"_s, u"ana lee"_s},                          // no-break space
        {u"项目\u3000周会"_s, u"项目 周会"_s},                      // ideographic space
        {u"\uFF37\uFF45\uFF45\uFF4B\uFF4C\uFF59 \uFF33\uFF39\uFF2E\uFF23"_s, u"weekly sync"_s}, // full-width
        {u"\uFB01nance"_s, u"finance"_s},                           // ligature
        {u"Cafe\u0301"_s, u"caf\u00E9"_s},                           // composed
        {u"Plan\u2028Review"_s, u"plan review"_s},                   // line separator
        {u"\u0130stanbul"_s, u"i\u0307stanbul"_s},                   // no Turkish rule, whatever the locale
        {u"a\u200Bb"_s, u"a\u200Bb"_s},                             // zero-width space is no white space
        {u"x \u0301y"_s, u"x y"_s},        // a white-space character with a mark is one separator
        {u" \t\n\u3000\u00A0"_s, u""_s},
        {u""_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Policy::normalizedTitle(c.text), c.normalized);
    }
}

// A fingerprint is normalised title, start minute and end minute since the epoch, joined by "|".
// Minutes are cut toward zero: -30 s gives 0 and -119 s gives -1, where rounding down would give
// -1 and -2.
TEST(CalendarCandidatePolicy, FingerprintCountsWholeMinutesTowardZero)
{
    const QDateTime epoch = utc(1970, 1, 1, 0);
    const struct {
        QString title;
        QDateTime start;
        QDateTime end;
        QString fingerprint;
    } cases[] = {
        {u" Weekly\tSYNC "_s, utc(1970, 1, 1, 1), utc(1970, 1, 1, 1, 30, 30), u"weekly sync|60|90"_s},
        {u"Early"_s, epoch.addSecs(-30), epoch.addSecs(-60), u"early|0|-1"_s},
        {u"Early"_s, epoch.addSecs(-119), epoch.addSecs(-120), u"early|-1|-2"_s},
        {u"Late"_s, epoch.addMSecs(59999), epoch.addSecs(60), u"late|0|1"_s},
        {u"Standup"_s, utc(2026, 1, 5, 9, 0, 10), utc(2026, 1, 5, 9, 15), u"standup|29460060|29460075"_s},
        // The same instants written in another zone.
        {u"Standup"_s, utc(2026, 1, 5, 9, 0, 59).toTimeZone(QTimeZone("Asia/Tokyo")),
         utc(2026, 1, 5, 9, 15, 1).toTimeZone(QTimeZone("America/New_York")), u"standup|29460060|29460075"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fingerprint.toStdString());
        const CalendarEventCandidate event = calendarEvent(c.title, c.start, c.end);
        EXPECT_EQ(Policy::fingerprint(event), c.fingerprint);
        // The event's id is expected to equal its fingerprint.
        EXPECT_EQ(event.id(), c.fingerprint);
    }
}

// Names are compared by their normalised form, but the first spelling of each person is kept,
// trimmed only: "Ana  Lee" keeps its double space. Empty and white-space-only names are dropped.
TEST(CalendarCandidatePolicy, UniqueNamesKeepTheFirstWrittenFormOfEachPerson)
{
    const struct {
        QStringList names;
        QStringList unique;
    } cases[] = {
        {{u"Ana  Lee"_s, u"ana lee"_s, u" ANA LEE "_s}, {u"Ana  Lee"_s}},
        {{u""_s, u"   "_s, u"\u3000"_s, u" Bo "_s}, {u"Bo"_s}},
        {{u"\uFF22\uFF4F"_s, u"bo"_s, u"Cy\n"_s}, {u"\uFF22\uFF4F"_s, u"Cy"_s}},
        {{u"Dana"_s, u"Dana Lee"_s}, {u"Dana"_s, u"Dana Lee"_s}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.join(u'/').toStdString());
        EXPECT_EQ(Policy::uniqueNames(c.names), c.unique);
    }
}

// Only declined, all-day or cancelled meetings and those with a blank title are dropped; an
// unknown status is still offered.
TEST(CalendarCandidatePolicy, OffersOnlyMeetingsTheUserAttends)
{
    using Status = CalendarParticipationStatus;
    const struct {
        const char* name;
        std::function<void(CalendarEventCandidate&)> change;
        bool kept;
    } cases[] = {
        {"accepted", [](auto&) {}, true},
        {"tentative", [](auto& e) { e.participationStatus = Status::tentative; }, true},
        {"needs action", [](auto& e) { e.participationStatus = Status::needsAction; }, true},
        {"unknown (user not invited)", [](auto& e) { e.participationStatus = Status::unknown; }, true},
        {"declined", [](auto& e) { e.participationStatus = Status::declined; }, false},
        {"all-day", [](auto& e) { e.isAllDay = true; }, false},
        {"cancelled", [](auto& e) { e.isCancelled = true; }, false},
        {"untitled", [](auto& e) { e.title.clear(); }, false},
        {"title of white space", [](auto& e) { e.title = u" \n\t\u3000"_s; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CalendarEventCandidate event = calendarEvent(u"Sync"_s, utc(2026, 1, 5, 11), utc(2026, 1, 5, 12));
        c.change(event);
        EXPECT_EQ(Policy::process({event}, utc(2026, 1, 5, 10), utcZone).size(), c.kept ? 1 : 0);
    }
    // No candidates give an empty list.
    EXPECT_TRUE(Policy::process({}, utc(2026, 1, 5, 10), utcZone).isEmpty());
}

// The titles normalise to "standup" and both starts cut to 09:00 and both ends to 09:15, so the
// fingerprints match and the two candidates become one meeting.
TEST(CalendarCandidatePolicy, MergesOneMeetingReportedBySeveralSources)
{
    CalendarEventCandidate first = calendarEvent(u"Standup"_s, utc(2026, 1, 5, 9, 0, 10), utc(2026, 1, 5, 9, 15));
    first.attendeeNames = {u" Ana "_s, u"Bo"_s, u"ana"_s};
    CalendarEventCandidate second =
        calendarEvent(u" STANDUP "_s, utc(2026, 1, 5, 9, 0, 50), utc(2026, 1, 5, 9, 15, 40), CalendarSource::google);
    second.attendeeNames = {u"BO"_s, u"Cy"_s};
    second.participationStatus = CalendarParticipationStatus::tentative;
    second.sourceNames[CalendarSource::google] = u"Team"_s;

    const QList<CalendarEventCandidate> out = Policy::process({first, second}, utc(2026, 1, 5, 8), utcZone);
    ASSERT_EQ(out.size(), 1);
    const CalendarEventCandidate& merged = out.front();
    // The first candidate's title, times and accepted status are kept, not the second's tentative
    // status, while sources and per-source maps are combined.
    EXPECT_EQ(merged.title, u"Standup"_s);
    EXPECT_EQ(merged.startDate, first.startDate);
    EXPECT_EQ(merged.endDate, first.endDate);
    EXPECT_EQ(merged.participationStatus, CalendarParticipationStatus::accepted);
    EXPECT_EQ(merged.sources, (CalendarSources{CalendarSource::macOS, CalendarSource::google}));
    EXPECT_EQ(merged.providerEventIDs.size(), 2);
    EXPECT_EQ(merged.providerEventIDs.value(CalendarSource::google), u"event- STANDUP "_s);
    EXPECT_EQ(merged.sourceNames.value(CalendarSource::macOS), u"Work"_s);
    EXPECT_EQ(merged.sourceNames.value(CalendarSource::google), u"Team"_s);
    // The attendees are run through uniqueNames in order: " Ana ", "Bo", "ana", "BO", "Cy" become
    // Ana, Bo and Cy.
    EXPECT_EQ(merged.attendeeNames, (QStringList{u"Ana"_s, u"Bo"_s, u"Cy"_s}));
}

// When both copies come from the same source, the first copy's identifiers and names for that
// source are kept, but attendee lists are still combined, so the copy's "Dee" is kept.
TEST(CalendarCandidatePolicy, MergesTwoCopiesFromOneSourceKeepingTheFirstIdentifiers)
{
    CalendarEventCandidate first = calendarEvent(u"Review"_s, utc(2026, 1, 5, 14), utc(2026, 1, 5, 15));
    CalendarEventCandidate copy = first;
    copy.providerEventIDs[CalendarSource::macOS] = u"copy"_s;
    copy.sourceCalendarIDs[CalendarSource::macOS] = u"personal"_s;
    copy.sourceNames[CalendarSource::macOS] = u"Personal"_s;
    copy.attendeeNames = {u"Dee"_s};
    const QList<CalendarEventCandidate> out = Policy::process({first, copy}, utc(2026, 1, 5, 8), utcZone);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.front().providerEventIDs, first.providerEventIDs);
    EXPECT_EQ(out.front().sourceCalendarIDs, first.sourceCalendarIDs);
    EXPECT_EQ(out.front().sourceNames, first.sourceNames);
    EXPECT_EQ(out.front().sources, CalendarSources{CalendarSource::macOS});
    EXPECT_EQ(out.front().attendeeNames, QStringList{u"Dee"_s});
}

// Buckets: 0 in progress (started at or before now, ending after it), 1 upcoming, 2 ended at or
// before now but not before the start of today, 3 ended earlier. An end exactly at now is already
// bucket 2.
TEST(CalendarCandidatePolicy, BucketEdges)
{
    const QDateTime now = utc(2026, 1, 5, 10);
    const QDateTime today = utc(2026, 1, 5, 0);
    const struct {
        const char* name;
        QDateTime start;
        QDateTime end;
        int bucket;
    } cases[] = {
        {"started at now", now, now.addSecs(60), 0},
        {"in progress", now.addSecs(-60), now.addSecs(60), 0},
        {"starts a second after now", now.addSecs(1), now.addSecs(60), 1},
        {"ends exactly at now", now.addSecs(-60), now, 2},
        {"ends exactly at the start of today", today.addSecs(-3600), today, 2},
        {"ended a second before today", today.addSecs(-3600), today.addSecs(-1), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Policy::bucket(calendarEvent(u"x"_s, c.start, c.end), now, today), c.bucket);
    }
}

TEST(CalendarCandidatePolicy, OrdersInProgressUpcomingEndedTodayThenEarlier)
{
    const QList<CalendarEventCandidate> events = {
        calendarEvent(u"yesterday"_s, utc(2026, 1, 4, 15), utc(2026, 1, 4, 16)),
        calendarEvent(u"ended"_s, utc(2026, 1, 5, 8), utc(2026, 1, 5, 9)),
        calendarEvent(u"next"_s, utc(2026, 1, 5, 11), utc(2026, 1, 5, 12)),
        calendarEvent(u"ongoing"_s, utc(2026, 1, 5, 9, 30), utc(2026, 1, 5, 10, 30)),
    };
    // At 10:00, "ongoing" (09:30 to 10:30) is bucket 0, "next" bucket 1, "ended" bucket 2 and
    // "yesterday" bucket 3, and the list follows the buckets in that order.
    EXPECT_EQ(titles(Policy::process(events, utc(2026, 1, 5, 10), utcZone)),
              (QStringList{u"ongoing"_s, u"next"_s, u"ended"_s, u"yesterday"_s}));
}

// Within a bucket, order is by exact start (seconds count here, unlike in the fingerprint), then
// by fingerprint.
TEST(CalendarCandidatePolicy, OrdersEqualStartsByFingerprintAndOtherwiseByStart)
{
    const QDateTime start = utc(2026, 1, 5, 11);
    const QDateTime end = utc(2026, 1, 5, 12);
    const struct {
        const char* name;
        QList<CalendarEventCandidate> events;
        QStringList order;
    } cases[] = {
        {"same start: normalised title decides",
         {calendarEvent(u"beta"_s, start, end), calendarEvent(u"Alpha"_s, start, end)},
         {u"Alpha"_s, u"beta"_s}},
        {"same start and title: the end minute decides",
         {calendarEvent(u"Sync"_s, start, end.addSecs(120)), calendarEvent(u"sync"_s, start, end)},
         {u"sync"_s, u"Sync"_s}},
        {"starts a second apart: the start decides",
         {calendarEvent(u"alpha"_s, start.addSecs(1), end), calendarEvent(u"beta"_s, start, end)},
         {u"beta"_s, u"alpha"_s}},
        // By code point: U+1F600 (a surrogate pair in UTF-16) after U+E000.
        {"code point order, not UTF-16 order",
         {calendarEvent(u"\U0001F600"_s, start, end), calendarEvent(u"\uE000"_s, start, end)},
         {u"\uE000"_s, u"\U0001F600"_s}},
        {"ended meetings by start too",
         {calendarEvent(u"b"_s, utc(2026, 1, 5, 7), utc(2026, 1, 5, 8)),
          calendarEvent(u"a"_s, utc(2026, 1, 5, 8), utc(2026, 1, 5, 9))},
         {u"b"_s, u"a"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(titles(Policy::process(c.events, utc(2026, 1, 5, 10), utcZone)), c.order);
    }
}

// Shanghai is UTC+8, so its start of 6 January is 16:00 UTC on the 5th.
TEST(CalendarCandidatePolicy, StartOfTodayIsTakenInTheGivenZone)
{
    // 23:30 UTC is already 07:30 of the next day in Shanghai: a meeting that
    // ended at 15:00 UTC ended today in UTC but yesterday there.
    const QDateTime now = utc(2026, 1, 5, 23, 30);
    const QList<CalendarEventCandidate> events = {
        calendarEvent(u"late lunch"_s, utc(2026, 1, 5, 14), utc(2026, 1, 5, 15)),
        calendarEvent(u"evening"_s, utc(2026, 1, 5, 16), utc(2026, 1, 5, 17)),
        calendarEvent(u"tomorrow"_s, utc(2026, 1, 6, 1), utc(2026, 1, 6, 2)),
    };
    const QTimeZone shanghai("Asia/Shanghai");
    ASSERT_TRUE(shanghai.isValid());
    EXPECT_EQ(Policy::startOfDay(now, shanghai), utc(2026, 1, 5, 16));
    const QList<CalendarEventCandidate> there = Policy::process(events, now, shanghai);
    // "tomorrow" starts after now (bucket 1), "evening" ended at 17:00, after 16:00 (bucket 2),
    // and "late lunch" ended at 15:00, before it (bucket 3).
    EXPECT_EQ(titles(there), (QStringList{u"tomorrow"_s, u"evening"_s, u"late lunch"_s}));
    EXPECT_EQ(Policy::bucket(there.at(2), now, Policy::startOfDay(now, shanghai)), 3);
    // With the UTC start of today, 00:00 on the 5th, the same 15:00 end counts as ended today.
    EXPECT_EQ(Policy::bucket(there.at(2), now, Policy::startOfDay(now, utcZone)), 2);
}
