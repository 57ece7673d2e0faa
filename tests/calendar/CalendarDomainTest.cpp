/*
 * Checks the calendar domain's stored texts and MeetingContext equality. Every source and
 * participation status must read back from its raw text, and a context must equal another only
 * when all six of its fields match.
 */
#include "calendar/CalendarParticipationStatus.h"
#include "calendar/CalendarSource.h"
#include "calendar/MeetingContext.h"

#include "CalendarTestEvents.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::Literals::StringLiterals;

TEST(CalendarDomain, StoredTextsReadBack)
{
    EXPECT_EQ(allCalendarSources(), (QList<CalendarSource>{CalendarSource::macOS, CalendarSource::google}));
    EXPECT_EQ(rawValue(CalendarSource::macOS), u"macOS"_s);
    EXPECT_EQ(rawValue(CalendarSource::google), u"google"_s);
    for (CalendarSource source : allCalendarSources())
        EXPECT_EQ(calendarSourceFromRawValue(rawValue(source)), source);
    // Reading is case-sensitive: a differently cased name gives no source.
    EXPECT_EQ(calendarSourceFromRawValue(u"macos"), std::nullopt);

    using S = CalendarParticipationStatus;
    const struct {
        S status;
        QString text;
    } statuses[] = {{S::accepted, u"accepted"_s}, {S::tentative, u"tentative"_s}, {S::needsAction, u"needsAction"_s},
                    {S::declined, u"declined"_s}, {S::unknown, u"unknown"_s}};
    for (const auto& s : statuses) {
        EXPECT_EQ(rawValue(s.status), s.text);
        EXPECT_EQ(participationStatusFromRawValue(s.text), s.status);
    }
    // An unknown text gives no value at all rather than the `unknown` status.
    EXPECT_EQ(participationStatusFromRawValue(u"pending"), std::nullopt);
}

TEST(CalendarDomain, AMeetingContextEqualsAnotherOnlyWhenAllSixFieldsDo)
{
    CalendarEventCandidate candidate = calendarEvent(u"Design review"_s, utc(2026, 1, 5, 11), utc(2026, 1, 5, 12));
    candidate.attendeeNames = {u"Ana"_s};
    const MeetingContext picked = MeetingContext::picked(candidate, utc(2026, 1, 5, 10));
    EXPECT_EQ(picked.title, candidate.title);
    EXPECT_EQ(picked.attendeeNames, candidate.attendeeNames);
    EXPECT_EQ(picked.sources, candidate.sources);
    // The same instant written in another zone is the same moment.
    EXPECT_EQ(MeetingContext::picked(candidate, utc(2026, 1, 5, 10).toTimeZone(QTimeZone("Asia/Tokyo"))), picked);

    const struct {
        const char* field;
        std::function<void(MeetingContext&)> change;
    } changes[] = {
        {"title", [](auto& m) { m.title += u"!"_s; }},
        {"attendeeNames", [](auto& m) { m.attendeeNames << u"Bo"_s; }},
        {"startDate", [](auto& m) { m.startDate = m.startDate.addSecs(1); }},
        {"endDate", [](auto& m) { m.endDate = m.endDate.addSecs(1); }},
        {"sources", [](auto& m) { m.sources.insert(CalendarSource::google); }},
        {"selectedAt", [](auto& m) { m.selectedAt = m.selectedAt.addMSecs(1); }},
    };
    // Each change touches a single field of a copy, so every field on its own must break equality.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.field);
        MeetingContext other = picked;
        c.change(other);
        EXPECT_NE(other, picked);
    }
}
