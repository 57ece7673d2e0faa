/*
 * process() filters out events with isOffered and merges copies that share a fingerprint into the
 * first one seen. It then sorts the survivors by bucket, start time and fingerprint.
 * normalizedTitle is the common comparison form: it is used for blank-title checks, for
 * fingerprints and for deduplicating names in uniqueNames.
 */
#include "calendar/CalendarCandidatePolicy.h"

#include "pipeline/text/GraphemeText.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace CalendarCandidatePolicy {

namespace {

QString nfkcLowercase(QStringView text)
{
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    // If ICU cannot supply NFKC or normalisation fails, the text continues unnormalised but is
    // still lower-cased.
    if (U_SUCCESS(status)) {
        icu::UnicodeString normalized = nfkc->normalize(s, status);
        if (U_SUCCESS(status))
            s = std::move(normalized);
    }
    // The root locale has no language-specific case rules (no Turkish dotless
    // i and the like), so every machine folds alike.
    s.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

bool isWhiteSpace(char32_t c)
{
    // White_Space includes line breaks and no-break spaces as well as ordinary spaces.
    return u_hasBinaryProperty(UChar32(c), UCHAR_WHITE_SPACE);
}

// White space and line breaks trimmed from both ends, code point by code point.
QString trimmed(const QString& text)
{
    // Trimming works on code points, so a surrogate pair is tested as one character.
    const QList<uint> scalars = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = scalars.size();
    while (first < last && isWhiteSpace(scalars.at(first)))
        ++first;
    while (last > first && isWhiteSpace(scalars.at(last - 1)))
        --last;
    // When nothing was trimmed, the original string is returned unchanged.
    if (first == 0 && last == scalars.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData() + first), last - first);
}

// For example, 90 000 ms gives minute 1. Both −30 000 and +30 000 ms give minute 0.
QString minuteText(const QDateTime& instant)
{
    // C++ integer division truncates toward zero, for instants before 1970 too.
    return QString::number(instant.toMSecsSinceEpoch() / 60000);
}

template<class Map>
void addMissing(Map& stored, const Map& later)
{
    // Keys the stored copy already has keep their stored value; the later copy only fills gaps.
    for (auto it = later.cbegin(); it != later.cend(); ++it) {
        if (!stored.contains(it.key()))
            stored.insert(it.key(), it.value());
    }
}

void mergeInto(CalendarEventCandidate& stored, const CalendarEventCandidate& later)
{
    addMissing(stored.providerEventIDs, later.providerEventIDs);
    addMissing(stored.sourceCalendarIDs, later.sourceCalendarIDs);
    addMissing(stored.sourceNames, later.sourceNames);
    stored.sources.unite(later.sources);
    // The stored names come first in the concatenation, so each person keeps the spelling of the
    // first copy.
    stored.attendeeNames = uniqueNames(stored.attendeeNames + later.attendeeNames);
}

bool isOffered(const CalendarEventCandidate& event)
{
    // A title made only of white space normalises to empty and is dropped.
    return !event.isAllDay && !event.isCancelled && event.participationStatus != CalendarParticipationStatus::declined
        && !normalizedTitle(event.title).isEmpty();
}

} // namespace

QString normalizedTitle(QStringView text)
{
    const GraphemeText characters(nfkcLowercase(text));
    QStringList words;
    qsizetype wordStart = 0;
    // The loop runs one step past the end so the last word is closed. Runs of white space give i
    // == wordStart, and nothing is added for them.
    for (qsizetype i = 0; i <= characters.size(); ++i) {
        if (i < characters.size() && !characters.isWhitespace(i))
            continue;
        if (i > wordStart)
            words << characters.mid(wordStart, i);
        wordStart = i + 1;
    }
    return words.join(QLatin1Char(' '));
}

QString fingerprint(const CalendarEventCandidate& candidate)
{
    return normalizedTitle(candidate.title) + QLatin1Char('|') + minuteText(candidate.startDate) + QLatin1Char('|')
        + minuteText(candidate.endDate);
}

QStringList uniqueNames(const QStringList& names)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& name : names) {
        // The trimmed spelling is what is kept; the normalised key only decides repeats. For
        // example, " Ana " followed by "ANA" yields just "Ana".
        const QString written = trimmed(name);
        const QString key = normalizedTitle(written);
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        result << written;
    }
    return result;
}

int bucket(const CalendarEventCandidate& candidate, const QDateTime& now, const QDateTime& startOfToday)
{
    // Checks run in this order. Example: with now at 10:00, an event from 9:30 to 10:00 is not in
    // progress, because its end is not after now, so it falls into bucket 2.
    if (candidate.startDate <= now && candidate.endDate > now)
        return 0;
    if (candidate.startDate > now)
        return 1;
    if (candidate.endDate >= startOfToday)
        return 2;
    return 3;
}

QDateTime startOfDay(const QDateTime& instant, const QTimeZone& zone)
{
    return instant.toTimeZone(zone).date().startOfDay(zone);
}

QList<CalendarEventCandidate> process(const QList<CalendarEventCandidate>& events, const QDateTime& now,
                                      const QTimeZone& zone)
{
    // merged and fingerprints grow together, so index i of each describes the same meeting.
    // indexOf maps a fingerprint to that index.
    QList<CalendarEventCandidate> merged;
    QList<QString> fingerprints;
    QHash<QString, qsizetype> indexOf;
    for (const CalendarEventCandidate& event : events) {
        if (!isOffered(event))
            continue;
        const QString key = fingerprint(event);
        const auto found = indexOf.constFind(key);
        if (found != indexOf.cend()) {
            // A duplicate adds only its IDs, sources and names. Title and times stay those of the
            // first copy.
            mergeInto(merged[*found], event);
            continue;
        }
        indexOf.insert(key, merged.size());
        fingerprints << key;
        merged << event;
        // The first copy's own name list is deduplicated too, since it may repeat names within
        // itself.
        merged.last().attendeeNames = uniqueNames(event.attendeeNames);
    }

    struct SortKey {
        int bucket;
        qint64 start;
        QList<uint> fingerprint; // compared by code point, not by UTF-16 unit
    };
    // Today's start is computed once, so every event is bucketed against the same boundary.
    const QDateTime today = startOfDay(now, zone);
    std::vector<SortKey> keys;
    keys.reserve(size_t(merged.size()));
    for (qsizetype i = 0; i < merged.size(); ++i)
        keys.push_back({bucket(merged.at(i), now, today), merged.at(i).startDate.toMSecsSinceEpoch(),
                        fingerprints.at(i).toUcs4()});
    std::vector<qsizetype> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Indices are sorted rather than events, so each key is built only once.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const SortKey& x = keys[size_t(a)];
        const SortKey& y = keys[size_t(b)];
        if (x.bucket != y.bucket)
            return x.bucket < y.bucket;
        if (x.start != y.start)
            return x.start < y.start;
        return x.fingerprint < y.fingerprint;
    });
    QList<CalendarEventCandidate> result;
    result.reserve(merged.size());
    for (qsizetype i : order)
        result << merged.at(i);
    return result;
}

} // namespace CalendarCandidatePolicy
