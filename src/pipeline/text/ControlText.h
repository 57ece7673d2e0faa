#pragma once
// Control characters in text that comes from outside (stored settings,
// other people's invitations): which they are, and a text made one bounded
// line without them. Pure functions, any thread.
#include <QString>

namespace ControlText {

// Whether `c` is a control character: C0, DEL, C1, U+2028 or U+2029.
bool isControl(char32_t c);
// `text` with each control character replaced by one space, the ends trimmed.
QString spaced(const QString& text);
// At most `maxCharacters` characters (grapheme clusters) of `text` through
// spaced(). Only the first maxCharacters * 8 + 8 UTF-16 units are read, so a
// text of any size costs no more than a short one.
QString cleanLine(const QString& text, qsizetype maxCharacters);

} // namespace ControlText
