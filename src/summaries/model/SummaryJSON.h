#pragma once
// JSON of the summary types: request and answer bodies and the summary sidecar.
//
// Writing is our own so that the output, and with it every byte limit measured
// on it, is exactly known:
//  - compact: no white space anywhere, no trailing newline;
//  - keys in one of two orders: `declared` (each type's field order, used for
//    request bodies and for measuring sizes) or `sorted` (ascending by UTF-8
//    bytes at every level, used for sidecar files);
//  - an optional field without a value is left out, never written as null;
//    lists and maps are written even when empty;
//  - strings: `"` `\` `/` as `\"` `\\` `\/`; U+0008, U+0009, U+000A, U+000C,
//    U+000D as `\b` `\t` `\n` `\f` `\r`; any other character below U+0020 as
//    `\u00xx` (lower-case hex); everything else, non-ASCII included, as its
//    UTF-8 bytes;
//  - integers in decimal; the document's `updatedAt` as whole milliseconds
//    since 1970-01-01 UTC;
//  - a string holding ill-formed UTF-16 (a lone surrogate) cannot be written:
//    the write returns none.
//
// Reading accepts members in any order: every required member must be present
// with its type (integers must be whole numbers), an optional member that is
// absent or null has no value, members a type does not declare are ignored,
// and a status must be one of its exact texts. Anything else fails the whole
// value (none). `updatedAt` may carry a fraction of a millisecond; it is
// rounded to the nearest millisecond.
#include "summaries/model/MeetingSummaryConsent.h"
#include "summaries/model/MeetingSummaryContent.h"
#include "summaries/model/MeetingSummaryDocument.h"
#include "summaries/model/SummarizeRequest.h"
#include "summaries/model/SummarizeResponse.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

#include <optional>

namespace SummaryJSON {

enum class KeyOrder { declared, sorted };

// The JSON text of a value; none when it holds ill-formed text (or, for a
// document, no valid `updatedAt`). Defined for every type read() takes; the
// key order means nothing for the two enumerations.
template<class T>
std::optional<QByteArray> write(const T& value, KeyOrder order = KeyOrder::declared);

// A value of the type from one JSON text; none when the text breaks the
// reading rules above. Defined for SummarySourceSegment, a list of them,
// SummarySourceRef, SummaryBlock, SummaryActionItem, MeetingSummaryContent,
// SummarizeRequest, SummarizeResponse, MeetingSummaryDocument,
// MeetingSummaryStatus and MeetingSummaryConsent.
template<class T>
std::optional<T> read(QByteArrayView json);

// Bytes of `text` as the inside of a JSON string (escaped as above, without
// the quotes); -1 when it holds ill-formed text.
qsizetype encodedTextSize(QStringView text);

} // namespace SummaryJSON
