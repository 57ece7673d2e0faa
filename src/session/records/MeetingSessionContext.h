#pragma once
// The calendar meeting of the running session and the glossary merged with its terms.
#include "calendar/MeetingContext.h"

#include <QString>
#include <optional>

struct MeetingSessionContext {
    std::optional<MeetingContext> selected;
    QString effectiveGlossary;
    bool operator==(const MeetingSessionContext&) const = default;
};
