/*
 * Turns libical-glib components into DesktopCalendarRawEvent values. readText parses a text and
 * passes each VEVENT to read, which takes the uid, summary, start and end (through instant), the
 * STATUS value and the attendees. Strings that libical returns as g_malloc'd copies go through
 * takeString, which frees them once copied. Borrowed strings go through fromUtf8. Property and
 * component references are held by GObjectPtr, so each is released when its loop moves on.
 * normalizedAddress is also used for the user's identity addresses, so both sides compare the same
 * way.
 */
#include "calendar/eds/EdsRawEventReader.h"

#include "calendar/eds/EdsCalendarTables.h"
#include "calendar/eds/GObjectPtr.h"

#include <libical-glib/libical-glib.h>

#include <optional>

namespace EdsRawEventReader {
namespace {

// For strings libical lends, which are not freed here. A null pointer gives a null QString.
QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A g_malloc'd string (transfer full), or none.
std::optional<QString> takeString(gchar* text)
{
    // A missing string is nullopt, while a present but empty one gives an empty QString, so
    // callers can tell "absent" from "blank".
    if (!text)
        return std::nullopt;
    const QString value = QString::fromUtf8(text);
    g_free(text);
    return value;
}

// Only the first property of the kind is read, so a second STATUS is ignored. A missing property
// reaches the caller as nullopt.
std::optional<QString> propertyValue(ICalComponent* event, ICalPropertyKind kind)
{
    const auto property = GObjectPtr<ICalProperty>::adopt(i_cal_component_get_first_property(event, kind));
    if (!property)
        return std::nullopt;
    return takeString(i_cal_property_get_value_as_string(property.get()));
}

// The current user's answer and the attendee names, in the order written.
void readAttendees(ICalComponent* event, const QStringList& userAddresses, DesktopCalendarRawEvent& raw)
{
    // Only the first attendee whose address matches the user sets currentUserStatus. Later matches
    // still add their CN name but never overwrite the answer.
    bool userFound = false;
    for (auto property = GObjectPtr<ICalProperty>::adopt(
             i_cal_component_get_first_property(event, I_CAL_ATTENDEE_PROPERTY));
         property;
         property = GObjectPtr<ICalProperty>::adopt(i_cal_component_get_next_property(event, I_CAL_ATTENDEE_PROPERTY))) {
        // An attendee without a CN parameter adds no name, so the list can be shorter than the
        // number of attendees.
        if (const std::optional<QString> name = takeString(i_cal_property_get_parameter_as_string(property.get(), "CN")))
            raw.attendeeDisplayNames.append(*name);
        if (userFound)
            continue;
        const QString address = normalizedAddress(fromUtf8(i_cal_property_get_attendee(property.get())));
        if (!address.isEmpty() && userAddresses.contains(address)) {
            userFound = true;
            // A matching attendee without PARTSTAT passes nullopt to participation.
            raw.currentUserStatus = EdsCalendarTables::participation(
                takeString(i_cal_property_get_parameter_as_string(property.get(), "PARTSTAT")));
        }
    }
}

} // namespace

QString normalizedAddress(const QString& address)
{
    QString value = address.trimmed();
    if (value.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        value = value.mid(7).trimmed();
    return value.toLower();
}

QDateTime instant(ICalTime* time, bool* isDate)
{
    // Cleared first so that every return, including the null-time ones, leaves isDate defined.
    if (isDate)
        *isDate = false;
    if (!time || i_cal_time_is_null_time(time))
        return {};
    gint year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    i_cal_time_get_date(time, &year, &month, &day);
    // A DATE has no time of day: it becomes local midnight and sets isDate, which read turns into
    // isAllDay.
    if (i_cal_time_is_date(time)) {
        if (isDate)
            *isDate = true;
        return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::LocalTime);
    }
    // UTC and zoned times become an absolute instant returned in UTC. Only the floating case below
    // keeps the wall-clock fields.
    if (i_cal_time_is_utc(time))
        return QDateTime::fromSecsSinceEpoch(qint64(i_cal_time_as_timet(time)), Qt::UTC);
    if (ICalTimezone* zone = i_cal_time_get_timezone(time))
        return QDateTime::fromSecsSinceEpoch(qint64(i_cal_time_as_timet_with_zone(time, zone)), Qt::UTC);
    // No zone at all: the fields are taken as the machine's local time, so the instant moves with
    // the local zone.
    i_cal_time_get_time(time, &hour, &minute, &second);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime); // floating
}

DesktopCalendarRawEvent read(ICalComponent* event, ICalTime* start, ICalTime* end, const EdsEventContext& context)
{
    DesktopCalendarRawEvent raw;
    raw.eventID = fromUtf8(i_cal_component_get_uid(event));
    raw.calendarID = context.calendarID;
    raw.calendarTitle = context.calendarTitle;
    raw.title = fromUtf8(i_cal_component_get_summary(event));
    bool isDate = false;
    raw.startDate = instant(start, &isDate);
    raw.isAllDay = isDate;
    // The end is read without isDate. A DATE end still becomes local midnight, and only the start
    // decides isAllDay.
    raw.endDate = instant(end);
    // A missing end, or one before the start, is repaired. An all-day event starting at midnight
    // of day D ends at midnight of D+1, and a timed event gets zero length.
    if (!raw.endDate.isValid() || raw.endDate < raw.startDate)
        raw.endDate = isDate ? raw.startDate.addDays(1) : raw.startDate;
    raw.status = EdsCalendarTables::rawStatus(propertyValue(event, I_CAL_STATUS_PROPERTY));
    // raw's attendee list starts empty, so names appear in the order the ATTENDEE properties are
    // written.
    readAttendees(event, context.userAddresses, raw);
    return raw;
}

QList<DesktopCalendarRawEvent> readText(const QString& text, const EdsEventContext& context)
{
    QList<DesktopCalendarRawEvent> events;
    // A text libical cannot parse gives a null root and an empty list.
    const auto root = GObjectPtr<ICalComponent>::adopt(i_cal_component_new_from_string(text.toUtf8().constData()));
    if (!root)
        return events;
    const auto readOne = [&](ICalComponent* event) {
        const auto start = GObjectPtr<ICalTime>::adopt(i_cal_component_get_dtstart(event));
        // A null or null-time DTSTART drops the event, as the header promises.
        if (!start || i_cal_time_is_null_time(start.get()))
            return;
        // DTEND, or DTSTART plus DURATION; none for an event with neither.
        auto end = GObjectPtr<ICalTime>::adopt(i_cal_component_get_dtend(event));
        events.append(read(event, start.get(), end.get(), context));
    };
    // A bare VEVENT is read as the only event. For any other root, such as a VCALENDAR, its direct
    // VEVENT children are read.
    if (i_cal_component_isa(root.get()) == I_CAL_VEVENT_COMPONENT) {
        readOne(root.get());
        return events;
    }
    // first/next walk the root's own internal cursor, so the loop relies on nothing else walking
    // the same root meanwhile.
    for (auto event = GObjectPtr<ICalComponent>::adopt(i_cal_component_get_first_component(root.get(), I_CAL_VEVENT_COMPONENT));
         event;
         event = GObjectPtr<ICalComponent>::adopt(i_cal_component_get_next_component(root.get(), I_CAL_VEVENT_COMPONENT)))
        readOne(event.get());
    return events;
}

} // namespace EdsRawEventReader
