#pragma once
// The name of a session's transcript file:
//
//   "Vantorel <yyyy-MM-dd HH.mm.ss> · <language>→<target code>[ · <title>].md"
//
// The language is the session's first meeting locale up to its first "_"; the
// title is the calendar meeting's cleaned title, else the start of the first
// spoken chunk. Every piece is made safe for a file name first (see
// safeComponent), so a stored setting can never reach another folder. A name
// fits the records folder's name limit (255 bytes on most file systems, about
// 143 on an encrypted home folder) with room to spare for ".tmp-XXXXXX": the
// atomic write's temporary name, the record's name plus that suffix, must fit
// too. The title is cut at a character boundary to make it fit. A name taken
// by an existing file gets " (2)", " (3)", ... before ".md", so one session's
// record never replaces another's.
// Pure functions, any thread.
#include "platform/AtomicFile.h"
#include "platform/FileNameLimit.h"
#include "session/records/CaptionChunk.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace TranscriptNaming {

// The longest name under the usual limit of 255 bytes.
constexpr qsizetype maxNameBytes = AtomicFile::maxTargetNameBytes;
// The longest name in a folder whose file system takes names of at most
// `nameLimit` bytes.
constexpr qsizetype budgetFor(qsizetype nameLimit)
{
    return AtomicFile::maxTargetNameBytesFor(nameLimit);
}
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
// The name with copy number `copy` (1: no suffix), cut to the budget of
// `nameLimit`; each piece goes through safeComponent.
QString fileName(const QString& stamp, const QString& language, const QString& target, const QString& title,
                 int copy = 1, qsizetype nameLimit = FileNameLimit::usual);
// The first name of `fileName(..., copy, nameLimit)` for copy 1, 2, ... that
// `taken` does not claim.
QString firstFreeName(const QString& stamp, const QString& language, const QString& target, const QString& title,
                      const std::function<bool(const QString& name)>& taken,
                      qsizetype nameLimit = FileNameLimit::usual);
// Whether `name` has the form of fileName()'s names, or of a name cut from one
// by the functions below: "Vantorel <stamp> · " ... ".md".
bool isRecordName(const QString& name);

// The name a record found only as the temporary file of an interrupted write
// is given back under: "<stem> (recovered).md", with copy number `copy` > 1
// "<stem> (recovered <copy>).md", where `stem` is `recordName` without ".md".
// The stem is cut at a character boundary so the name stays within the
// budget of `nameLimit`.
QString recoveredName(const QString& recordName, int copy = 1, qsizetype nameLimit = FileNameLimit::usual);

// Another copy of `recordName` in a folder that holds one already:
// "<stem> (<copy>).md" for `copy` > 1, cut like recoveredName().
QString numberedName(const QString& recordName, int copy, qsizetype nameLimit = FileNameLimit::usual);

// `recordName` as it is when it fits the budget of `nameLimit`, else with its
// stem cut like recoveredName(): the same record in a folder of a smaller limit.
QString fittedName(const QString& recordName, qsizetype nameLimit);

} // namespace TranscriptNaming
