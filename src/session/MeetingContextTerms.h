#pragma once
// The glossary sent with every translation: the user's terms plus the title and
// attendee names of the session's calendar meeting, without duplicates and
// within a line and character budget.
#include "calendar/MeetingContext.h"

#include <QString>
#include <optional>

namespace MeetingContextTerms {
// Candidates: the user's lines, then the meeting title and attendee names, all
// trimmed. Two candidates are the same term when their NFKC, lower-cased,
// space-collapsed forms are equal (the first wins). A candidate that does not
// fit the budget is skipped and the walk goes on. Any thread.
QString mergedGlossary(const QString& permanent, const std::optional<MeetingContext>& context, int maxLines,
                       int maxCharacters);
} // namespace MeetingContextTerms
