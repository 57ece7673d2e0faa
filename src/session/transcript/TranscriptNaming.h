#pragma once
// The name of a session's transcript file:
//
//   "Vantorel <yyyy-MM-dd HH.mm.ss> · <language>→<target code>[ · <title>].md"
//
// The language is the session's first meeting locale up to its first "_"; the
// title is the calendar meeting's cleaned title, else the start of the first
// spoken chunk. Every piece is made safe for a file name first (see
// safeComponent), so a stored setting can never reach another folder. A name
// never exceeds maxNameBytes UTF-8 bytes (the title is cut at a character
// boundary): the atomic write's temporary name, the record's name plus
// ".tmp-XXXXXX", must fit in the 255 bytes a file name may have too. A name
// taken by an existing file gets " (2)", " (3)", ... before ".md", so one
// session's record never replaces another's.
// Pure functions, any thread.
#include "platform/AtomicFile.h"
#include "session/records/CaptionChunk.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace TranscriptNaming {

constexpr qsizetype maxNameBytes = AtomicFile::maxTargetNameBytes;
// The language and the target code are short; a longer one is cut.
constexpr qsizetype maxCodeCharacters = 32;

// `text` as one piece of a file name: control characters (NUL included) and
// / : \ " * ? < > | become spaces, and leading white space and dots go, as
// does trailing white space. At most `maxCharacters` characters are kept.
QString safeComponent(const QString& text, qsizetype maxCharacters);

// The short code of a target-language name ("Simplified Chinese" gives "zh",
// "Traditional Chinese" "zh-Hant"); other names give their first two
// characters in lower case.
QString targetCode(const QString& name);
// "yyyy-MM-dd HH.mm.ss" in the machine's time zone, ASCII digits.
QString fileStamp(const QDateTime& at);
// "en_US" gives "en"; an identifier without a non-empty piece is kept whole.
QString languagePart(const QString& localeID);
// The first non-marker chunk with text: its first 28 characters with control
// and file-name characters as spaces, trimmed, and "…" when it was longer.
QString fallbackTitle(const QList<CaptionChunk>& chunks);
// The name with copy number `copy` (1: no suffix), cut to maxNameBytes; each
// piece goes through safeComponent.
QString fileName(const QString& stamp, const QString& language, const QString& target, const QString& title,
                 int copy = 1);
// The first name of `fileName(..., copy)` for copy 1, 2, ... that `taken`
// does not claim.
QString firstFreeName(const QString& stamp, const QString& language, const QString& target, const QString& title,
                      const std::function<bool(const QString& name)>& taken);

// The name a record found only as the temporary file of an interrupted write
// is given back under: "<stem> (recovered).md", with copy number `copy` > 1
// "<stem> (recovered <copy>).md", where `stem` is `recordName` without ".md".
// The stem is cut at a character boundary so the name stays within
// maxNameBytes.
QString recoveredName(const QString& recordName, int copy = 1);

// Another copy of `recordName` in a folder that holds one already:
// "<stem> (<copy>).md" for `copy` > 1, cut like recoveredName().
QString numberedName(const QString& recordName, int copy);

} // namespace TranscriptNaming
