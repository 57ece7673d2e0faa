#pragma once
// Text rules shared by the chunk cutter, the session, the translation client and
// the caption views: recognising a lone acknowledgement word ("yes", "好的", …),
// the longest prefix within a UTF-16 budget, and splitting a text into pieces
// that fit one translation request. Pure functions, callable from any thread.
#include "pipeline/text/GraphemeText.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace TranslationText {

// Longest piece sent in one translation request, in UTF-16 units.
inline constexpr qsizetype partLimit = 160;

// The longest translation accepted for one chunk, in UTF-16 units: a
// multiple of the chunk's own length, never below a floor. A translation is at
// most a few times longer than its source (Chinese into a Latin script, about
// four times the characters); one that grows past this is a runaway answer and
// is refused while it streams.
inline constexpr qsizetype translationCapMultiple = 8;
inline constexpr qsizetype translationCapFloor = 2000;

// max(translationCapFloor, translationCapMultiple × sourceLength); a negative
// length counts as 0.
qsizetype translationCap(qsizetype sourceLength);

// The twelve acknowledgement words, lower case.
const QStringList& acknowledgementWords();

// The acknowledgement word `text` consists of (said once or repeated), lower
// case; nothing when the text holds anything else or asks a question.
std::optional<QString> acknowledgement(const QString& text);

// Whether `text` repeats the acknowledgement of `previous`, said `interval`
// seconds after it (0 ... 4 s).
bool repeatedAcknowledgement(const QString& text, const QString& previous, double interval);

// End (character offset, exclusive) of the longest run of characters from
// `start` whose UTF-16 length stays within `limit`, moved back to just after
// its last whitespace unless the run reaches the end of the text. A negative
// `start` counts as 0; a `start` at or past the end is returned as it is.
qsizetype prefixEnd(const GraphemeText& text, qsizetype start, qsizetype limit);

// `text` cut into consecutive pieces of at most partLimit UTF-16 units, blank
// pieces dropped. Pieces end after a whitespace where one lies within the
// limit; only a single character wider than the limit is cut between its code
// points (never inside a surrogate pair).
QStringList parts(const QString& text);
QStringList parts(const GraphemeText& text);

// The last piece of parts(text), or the empty string: the context sent along
// with the next chunk.
QString context(const QString& text);

} // namespace TranslationText
