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
#include "summaries/MeetingSummaryConsent.h"
#include "summaries/MeetingSummaryContent.h"
#include "summaries/MeetingSummaryDocument.h"
#include "summaries/SummarizeRequest.h"
#include "summaries/SummarizeResponse.h"
#include "summaries/SummarySourceSegment.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace SummaryJSON {

enum class KeyOrder { declared, sorted };

std::optional<QByteArray> write(const SummarySourceSegment& value, KeyOrder order = KeyOrder::declared);
std::optional<QByteArray> write(const QList<SummarySourceSegment>& value, KeyOrder order = KeyOrder::declared);
std::optional<QByteArray> write(const SummarySourceRef& value, KeyOrder order = KeyOrder::declared);
std::optional<QByteArray> write(const SummaryBlock& value, KeyOrder order = KeyOrder::declared);
std::optional<QByteArray> write(const SummaryActionItem& value, KeyOrder order = KeyOrder::declared);
std::optional<QByteArray> write(const MeetingSummaryContent& value, KeyOrder order = KeyOrder::declared);
std::optional<QByteArray> write(const SummarizeRequest& value, KeyOrder order = KeyOrder::declared);
std::optional<QByteArray> write(const SummarizeResponse& value, KeyOrder order = KeyOrder::declared);
std::optional<QByteArray> write(const MeetingSummaryDocument& value, KeyOrder order = KeyOrder::declared);
std::optional<QByteArray> write(MeetingSummaryStatus value);
std::optional<QByteArray> write(MeetingSummaryConsent value);

// One JSON text of the type. The specialisations exist for every type that
// write() takes.
template<class T>
std::optional<T> read(QByteArrayView json);

} // namespace SummaryJSON
