#pragma once
// The current user's answer to a meeting invitation. `unknown` also stands for
// "the user is not among the attendees".
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

enum class CalendarParticipationStatus { accepted, tentative, needsAction, declined, unknown };

// Every status, in declaration order.
inline constexpr std::array allParticipationStatuses{
    CalendarParticipationStatus::accepted, CalendarParticipationStatus::tentative,
    CalendarParticipationStatus::needsAction, CalendarParticipationStatus::declined,
    CalendarParticipationStatus::unknown};

// The text a status is stored as.
inline QString rawValue(CalendarParticipationStatus status)
{
    static constexpr std::array<const char16_t*, 5> texts{u"accepted", u"tentative", u"needsAction", u"declined",
                                                          u"unknown"}; // in declaration order
    return QString::fromUtf16(texts.at(size_t(status)));
}

inline std::optional<CalendarParticipationStatus> participationStatusFromRawValue(QStringView text)
{
    for (CalendarParticipationStatus status : allParticipationStatuses) {
        if (rawValue(status) == text)
            return status;
    }
    return std::nullopt;
}
