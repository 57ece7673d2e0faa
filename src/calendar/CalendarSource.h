#pragma once
// The calendar services a meeting can come from. `macOS` stands for the
// desktop's own calendars (on Linux, the ones the desktop's calendar service
// holds); the name and its stored text "macOS" stay as they are so stored
// values and the rest of the code keep one vocabulary. No provider of `google`
// exists; the value is part of the model and of the labels.
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

enum class CalendarSource { macOS, google };

using CalendarSources = QSet<CalendarSource>;

inline size_t qHash(CalendarSource source, size_t seed = 0) noexcept
{
    return ::qHash(int(source), seed);
}

// Every source, in declaration order.
inline const QList<CalendarSource>& allCalendarSources()
{
    static const QList<CalendarSource> all{CalendarSource::macOS, CalendarSource::google};
    return all;
}

// The text a source is stored as.
inline QString rawValue(CalendarSource source)
{
    static constexpr std::array<const char16_t*, 2> texts{u"macOS", u"google"}; // in declaration order
    return QString::fromUtf16(texts.at(size_t(source)));
}

inline std::optional<CalendarSource> calendarSourceFromRawValue(QStringView text)
{
    for (CalendarSource source : allCalendarSources()) {
        if (rawValue(source) == text)
            return source;
    }
    return std::nullopt;
}
