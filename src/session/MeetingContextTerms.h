#pragma once
// The glossary sent with every translation: the user's terms plus the title and
// attendee names of the session's calendar meeting, without duplicates and
// within a line and character budget; and the meeting title made safe for a
// file name.
//
// Titles and names of a meeting come from other people's invitations: every
// control character in them (C0, DEL, C1, the line and paragraph separators)
// is taken out before they reach the glossary or a file name.
#include "calendar/MeetingContext.h"

#include <QString>
#include <optional>

namespace MeetingContextTerms {
// Candidates: the user's lines, then the meeting title and attendee names, each
// with its control characters replaced by spaces and trimmed. Two candidates
// are the same term when their NFKC, lower-cased, space-collapsed forms are
// equal (the first wins). A candidate that does not fit the budget is skipped
// and the walk goes on. Any thread.
//
// The budget bounds the work before any line is looked at: only the first
// scanUnits(maxCharacters) UTF-16 units of the user's text are read (a line
// cut there is left out), and the walk ends once `maxLines` terms are in; a
// meeting term longer than that is skipped unread. A glossary of any size
// therefore costs no more than one within its caps.
constexpr qsizetype scanUnits(int maxCharacters)
{
    // No term of any script comes near 16 UTF-16 units per character.
    return qsizetype(maxCharacters) * 16;
}
QString mergedGlossary(const QString& permanent, const std::optional<MeetingContext>& context, int maxLines,
                       int maxCharacters);

// The title for a file name and the transcript's meeting line: control
// characters and / : \ " * ? < > | become spaces, runs of white space collapse
// to one, at most `maxCharacters` characters (grapheme clusters) are kept, and
// the ends are trimmed. No ellipsis. Any thread.
QString recordTitle(const QString& title, int maxCharacters);

// Whether `c` is a control character: ControlText::isControl (bidirectional
// controls included).
bool isControl(char32_t c);
// `text` with each control character and each character a file name cannot
// carry (/ : \ " * ? < > |) replaced by one space; runs are kept.
QString replaceUnsafeForFileName(const QString& text);
} // namespace MeetingContextTerms
