/*
 * Stateless segment rules tied together by ids. split names the pieces of an oversized caption
 * "<prefix>:<n>", and baseID and matches map a piece back to its caption. As a result, withdrawing
 * a caption also strips references to its pieces from the summary. Incoming segments are taken
 * only if their id is neither pending nor already in the document's source index. A summary's
 * referenced ids are gathered into a sorted list for the next request.
 */
#include "summaries/coordinator/SummarySegmentRules.h"

#include "pipeline/text/GraphemeText.h"
#include "summaries/model/SummaryJSON.h"


#include <algorithm>

namespace SummarySegmentRules {

namespace {

qsizetype encodedSize(QStringView text)
{
    const qsizetype size = SummaryJSON::encodedTextSize(text);
    return size >= 0 ? size : text.size() * 3; // ill-formed text: the most it could take
}

bool allNumeric(QStringView text)
{
    const QList<uint> scalars = text.toUcs4();
    // QChar::isNumber accepts every Unicode number character, not only ASCII digits. An empty
    // suffix passes, since all_of is true on an empty range.
    return std::all_of(scalars.cbegin(), scalars.cend(), [](uint c) { return QChar::isNumber(char32_t(c)); });
}

template<class Item>
QList<Item> filtered(const QList<Item>& items, const QSet<QString>& ids)
{
    QList<Item> kept;
    for (const Item& item : items) {
        // Items with no references are kept as they are. An item is dropped only when withdrawal
        // removes its last reference.
        if (item.sourceRefs.isEmpty()) {
            kept.append(item);
            continue;
        }
        Item copy = item;
        copy.sourceRefs.removeIf([&ids](const SummarySourceRef& ref) { return matches(ref.segmentID, ids); });
        if (!copy.sourceRefs.isEmpty())
            kept.append(std::move(copy));
    }
    return kept;
}

template<class Item>
void collect(const QList<Item>& items, QSet<QString>& ids)
{
    for (const Item& item : items) {
        for (const SummarySourceRef& ref : item.sourceRefs)
            ids.insert(ref.segmentID);
    }
}

} // namespace

QList<SummarySourceSegment> split(const SummarySourceSegment& segment)
{
    if (encodedSize(segment.text) <= maxPieceBytes)
        return {segment};
    const GraphemeText text(segment.text);
    // The id prefix is cut on user-perceived characters, so a piece id never splits one.
    const QString prefix = GraphemeText(segment.id).mid(0, pieceIDPrefix) + QLatin1Char(':');
    QList<SummarySourceSegment> pieces;
    qsizetype start = 0;
    qsizetype bytes = 0;
    const auto close = [&](qsizetype end) {
        pieces.append({prefix + QString::number(pieces.size()), segment.startSeconds, text.mid(start, end)});
        start = end;
        bytes = 0;
    };
    // Sizes are added one user-perceived character at a time, and a piece closes before the
    // character that would exceed maxPieceBytes. Example: 20000 bytes of ASCII text is cut at
    // character 12288, giving "<id>:0" and "<id>:1".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype size = encodedSize(text.at(i));
        // The i > start check keeps at least one character in each piece, even one whose size
        // alone exceeds the limit.
        if (i > start && bytes + size > maxPieceBytes)
            close(i);
        bytes += size;
    }
    if (start < text.size())
        close(text.size());
    return pieces;
}

QString baseID(const QString& id)
{
    const qsizetype colon = id.lastIndexOf(QLatin1Char(':'));
    // Example: "abc:12" gives "abc", while "abc:x1" and "abc" stay unchanged.
    if (colon < 0 || !allNumeric(QStringView(id).mid(colon + 1)))
        return id;
    return id.left(colon);
}

bool matches(const QString& id, const QSet<QString>& ids)
{
    // Checking the base id as well means that a withdrawn caption id also matches the ids of its
    // pieces.
    return ids.contains(id) || ids.contains(baseID(id));
}

MeetingSummaryContent stripping(const MeetingSummaryContent& content, const QSet<QString>& ids)
{
    MeetingSummaryContent out;
    out.overview = filtered(content.overview, ids);
    out.currentState = filtered(content.currentState, ids);
    out.decisions = filtered(content.decisions, ids);
    out.actionItems = filtered(content.actionItems, ids);
    out.personalItems = filtered(content.personalItems, ids);
    out.openQuestions = filtered(content.openQuestions, ids);
    return out;
}

qsizetype appendIfNew(QList<SummarySourceSegment>& pending, const MeetingSummaryDocument* document,
                      const QList<SummarySourceSegment>& segments)
{
    QSet<QString> known;
    // Seeded with the pending ids, and extended as segments are taken, so duplicates within the
    // incoming list are dropped too.
    for (const SummarySourceSegment& s : std::as_const(pending))
        known.insert(s.id);
    qsizetype added = 0;
    for (const SummarySourceSegment& s : segments) {
        if (known.contains(s.id) || (document && document->sourceIndex.contains(s.id)))
            continue;
        known.insert(s.id);
        pending.append(s);
        ++added;
    }
    return added;
}

QStringList referencedSourceIDs(const MeetingSummaryContent& content)
{
    QSet<QString> ids;
    collect(content.overview, ids);
    collect(content.currentState, ids);
    collect(content.decisions, ids);
    collect(content.personalItems, ids);
    collect(content.openQuestions, ids);
    collect(content.actionItems, ids);
    QStringList sorted(ids.begin(), ids.end());
    // QSet iteration order is unspecified, so the list is sorted to give the same order for the
    // same set.
    std::sort(sorted.begin(), sorted.end()); // plain UTF-16 comparison
    return sorted;
}

} // namespace SummarySegmentRules
