#pragma once
// The current user's answer to a meeting invitation. `unknown` also stands for
// "the user is not among the attendees".
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

enum class CalendarParticipationStatus { accepted, tentative, needsAction, declined, unknown };

// The text a status is stored as.
inline QString rawValue(CalendarParticipationStatus status)
{
    switch (status) {
    case CalendarParticipationStatus::accepted:
        return QStringLiteral("accepted");
    case CalendarParticipationStatus::tentative:
        return QStringLiteral("tentative");
    case CalendarParticipationStatus::needsAction:
        return QStringLiteral("needsAction");
    case CalendarParticipationStatus::declined:
        return QStringLiteral("declined");
    case CalendarParticipationStatus::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

inline std::optional<CalendarParticipationStatus> participationStatusFromRawValue(QStringView text)
{
    using S = CalendarParticipationStatus;
    for (S status : std::array{S::accepted, S::tentative, S::needsAction, S::declined, S::unknown}) {
        if (rawValue(status) == text)
            return status;
    }
    return std::nullopt;
}
