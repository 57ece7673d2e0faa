#pragma once
// A meeting's time span and calendar sources as the calendar views show them.
// Main thread (the labels are looked up like L10n::tr).
#include "calendar/CalendarSource.h"

#include <QDateTime>
#include <QString>

namespace CalendarTexts {

// The start and end times in the locale's short time format, in the local
// zone, joined by " ～ "; never a date, whatever the span.
QString timeText(const QDateTime& start, const QDateTime& end);

// The labels of the sources in declaration order ("系统日历", "Google 日历"),
// joined by " + "; empty for no source.
QString sourceText(const CalendarSources& sources);

// The UI text of one source.
QString sourceLabel(CalendarSource source);

} // namespace CalendarTexts
