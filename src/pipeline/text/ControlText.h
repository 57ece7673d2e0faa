#pragma once
// Control characters in text that comes from outside (stored settings,
// other people's invitations): which they are, and a text made one bounded
// line without them. Pure functions, any thread.
#include <QString>

namespace ControlText {

// Whether `c` is a control character: C0, DEL, C1, U+2028, U+2029 or a
// bidirectional control (the embeddings and overrides U+202A...U+202E, the
// isolates U+2066...U+2069, the marks U+200E, U+200F and U+061C), which in
// someone else's text would reorder what follows it in a file name or a
// header line.
bool isControl(char32_t c);
// `text` with each control character replaced by one space, the ends trimmed.
QString spaced(const QString& text);
// spaced() of `text`, then at most its first `maxCharacters` characters
// (grapheme clusters), trimmed again. Only the first maxCharacters * 8 + 8
// UTF-16 units are read, so a text of any size costs no more than a short one.
// Only whole characters are kept: when the text goes on past the read, the
// last character read is left out, as it may go on too. So a single character
// longer than the read (a letter carrying hundreds of combining marks) is
// left out, not cut, and a line of nothing else is empty.
QString cleanLine(const QString& text, qsizetype maxCharacters);

} // namespace ControlText
