#pragma once
// The coordinator's rules for segments, free of any state: cutting a long
// segment into pieces, withdrawing segments (a caption's pieces go with it),
// taking segments once, and the segment ids a summary refers to.
#include "summaries/model/MeetingSummaryContent.h"
#include "summaries/model/MeetingSummaryDocument.h"
#include "summaries/model/SummarySourceSegment.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace SummarySegmentRules {

// Largest piece, measured as the text's bytes inside a JSON string (escapes
// included; for text without escapes, its UTF-8 length).
inline constexpr qsizetype maxPieceBytes = 12288;
// How much of the uncut id a piece's id keeps, in characters.
inline constexpr qsizetype pieceIDPrefix = 96;

// The segment itself when its text fits, else its pieces in order, never
// splitting a user-perceived character: ids "<first 96 characters of the
// id>:0", ":1", ...; each piece keeps the start second.
QList<SummarySourceSegment> split(const SummarySourceSegment& segment);

// The id a piece was cut from: the part before the last ":" when everything
// after it is numeric (an id ending in ":" included); else the id itself.
QString baseID(const QString& id);
// Whether `id` or its base id is among `ids`.
bool matches(const QString& id, const QSet<QString>& ids);

// The content without references to `ids` (by matches()): an item keeps its
// other references and is dropped when none remains; an item that had no
// references at all stays.
MeetingSummaryContent stripping(const MeetingSummaryContent& content, const QSet<QString>& ids);

// Appends each segment whose id is neither pending nor in the document's
// source index (nor appended earlier in this call). Returns how many.
qsizetype appendIfNew(QList<SummarySourceSegment>& pending, const MeetingSummaryDocument* document,
                      const QList<SummarySourceSegment>& segments);

// Every segment id the content's items refer to, each once, sorted.
QStringList referencedSourceIDs(const MeetingSummaryContent& content);

} // namespace SummarySegmentRules
