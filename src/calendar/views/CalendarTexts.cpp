/*
 * Formats the strings the calendar views show for a meeting's time span and its calendar sources.
 * timeText converts both ends to local time and keeps only the time of day. sourceText walks
 * allCalendarSources(), so labels follow that order whatever the set's own order, and each label
 * comes from sourceLabel.
 */
#include "calendar/views/CalendarTexts.h"

#include "foundation/L10n.h"

#include <QLocale>
#include <QStringList>

namespace CalendarTexts {

QString timeText(const QDateTime& start, const QDateTime& end)
{
    const QLocale locale;
    // The C locale (no locale set at all) has seconds in its short format.
    const auto format = [&](const QDateTime& t) {
        const QTime time = t.toLocalTime().time();
        // In the C locale a span from 9:05 to 10:30 comes out as "09:05 ～ 10:30"; any other locale
        // uses its own short format.
        return locale.language() == QLocale::C ? time.toString(QStringLiteral("HH:mm"))
                                               : locale.toString(time, QLocale::ShortFormat);
    };
    return format(start) + QStringLiteral(" \uFF5E ") + format(end);
}

QString sourceLabel(CalendarSource source)
{
    switch (source) {
    case CalendarSource::macOS:
        return L10n::tr(QStringLiteral("系统日历"));
    case CalendarSource::google:
        return L10n::tr(QStringLiteral("Google 日历"));
    }
    // Reached only for a value outside the cases above, and gives an empty label.
    return {};
}

QString sourceText(const CalendarSources& sources)
{
    QStringList labels;
    for (CalendarSource source : allCalendarSources()) {
        if (sources.contains(source))
            labels << sourceLabel(source);
    }
    return labels.join(QStringLiteral(" + "));
}

} // namespace CalendarTexts
