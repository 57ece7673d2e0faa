/*
 * Describes how far a date lies from now with ICU's RelativeDateTimeFormatter in the UI language.
 * It uses the largest unit that fits, drops the fractional part of the count, and falls back to
 * "now" for less than a minute. Any ICU failure yields an empty string.
 */
#include "mainwindow/home/RelativeAge.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <memory>

namespace RelativeAge {

QString text(const QDateTime& date, const QDateTime& now, const QString& uiLanguage)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale =
        icu::Locale::createFromName((uiLanguage.isEmpty() ? QStringLiteral("en") : uiLanguage).toUtf8().constData());
    icu::RelativeDateTimeFormatter formatter(locale, status);
    if (U_FAILURE(status))
        return {};

    const qint64 seconds = date.secsTo(now);
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    // A date after now is worded in the future direction, and one before it in the past.
    const UDateDirection direction = seconds < 0 ? UDAT_DIRECTION_NEXT : UDAT_DIRECTION_LAST;
    struct Step {
        qint64 seconds;
        UDateRelativeUnit unit;
    };
    // Checked largest first; a month counts as 30 days and a year as 365.
    static constexpr Step steps[] = {
        {365 * 86400LL, UDAT_RELATIVE_YEARS}, {30 * 86400LL, UDAT_RELATIVE_MONTHS}, {7 * 86400LL, UDAT_RELATIVE_WEEKS},
        {86400, UDAT_RELATIVE_DAYS},          {3600, UDAT_RELATIVE_HOURS},          {60, UDAT_RELATIVE_MINUTES},
    };
    icu::UnicodeString out;
    bool formatted = false;
    for (const Step& step : steps) {
        if (magnitude >= step.seconds) {
            // Integer division truncates the count. For example, 5400 s first meets the 3600 step
            // and gives 1 hour; 90 days gives 3 months.
            formatter.format(double(magnitude / step.seconds), direction, step.unit, out, status);
            formatted = true;
            break;
        }
    }
    // Less than 60 s in either direction, including zero, formats as the absolute "now".
    if (!formatted)
        formatter.format(UDAT_DIRECTION_PLAIN, UDAT_ABSOLUTE_NOW, out, status);
    if (U_FAILURE(status))
        return {};
    // Copies the UTF-16 buffer of the ICU string into a QString.
    return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

} // namespace RelativeAge
