#pragma once
// A text seen as user-perceived characters (extended grapheme clusters).
//
// The chunk cutter, the translation text rules, the pending-text clock and the
// source ledger all count in characters, not UTF-16 units. GraphemeText segments
// a string once and keeps the UTF-16 offset of every character boundary, so
// indexing, slicing and measuring by character cost nothing afterwards. Copies
// and slices are cheap: the string and the boundary list are shared. Values
// may be copied to and used on other threads, as a QString can.
//
// The running transcript is a committed front that rarely changes plus a
// volatile tail that changes with every transcription event; withTail() builds
// the next revision from the last one at a cost that follows the changed tail.
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

class GraphemeText {
public:
    GraphemeText() = default;
    explicit GraphemeText(const QString& text);
    explicit GraphemeText(QStringView text) : GraphemeText(text.toString()) {}

    // The text itself.
    QString string() const;
    QStringView units() const { return view(0, size()); }
    // Number of characters.
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    // UTF-16 offset where character `i` begins; `i` == size() gives the text's length.
    qsizetype unitOffset(qsizetype i) const { return m_count ? bound(i) - bound(0) : 0; }
    // UTF-16 length of character `i`.
    qsizetype unitLength(qsizetype i) const { return bound(i + 1) - bound(i); }
    // Character `i` as a view of its code units.
    QStringView at(qsizetype i) const;
    // Characters [from, to), both clamped to 0 ... size().
    QStringView view(qsizetype from, qsizetype to) const;
    QStringView view(qsizetype from) const { return view(from, size()); }
    QString mid(qsizetype from, qsizetype to) const { return view(from, to).toString(); }
    // Characters [from, to) as a text of their own; shares this text's storage.
    GraphemeText slice(qsizetype from, qsizetype to) const;
    GraphemeText slice(qsizetype from) const { return slice(from, size()); }

    // This text with everything after its first `keepUnits` UTF-16 units
    // (clamped to 0 ... units().size()) replaced by `tail`: the same value as
    // GraphemeText(units().first(keepUnits) + tail). Boundaries are reused up to
    // a character before the first unit that really changes (text appended
    // there can join the character before it) and segmented afresh from there.
    // The storage of an earlier revision of this text that no value holds any
    // more is rewritten in place, so neither the string nor the boundaries of
    // the unchanged front are copied again: the work follows the units from
    // `keepUnits` on, plus what the previous revision changed.
    //
    // For the running text, `keepUnits` is the committed front's length (with
    // its separating space) and `tail` the volatile part.
    GraphemeText withTail(qsizetype keepUnits, QStringView tail) const;

    // Classes of a character are those of its first code point.
    char32_t firstScalar(qsizetype i) const;
    bool isLetter(qsizetype i) const;
    bool isNumber(qsizetype i) const;
    bool isLetterOrNumber(qsizetype i) const { return isLetter(i) || isNumber(i); }
    // Whether any of characters [from, to) is a letter or a number.
    bool hasLetterOrNumber(qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i < to; ++i)
            if (isLetterOrNumber(i))
                return true;
        return false;
    }
    bool isWhitespace(qsizetype i) const;
    bool isPunctuation(qsizetype i) const;
    // A single code point below U+0080, or carriage return + line feed.
    bool isAscii(qsizetype i) const;
    // Whether character `i` is exactly `c` (one UTF-16 unit).
    bool is(qsizetype i, char16_t c) const;

    // Whether character `i` of this text and character `j` of `other` are
    // canonically equivalent.
    bool sameCharacter(qsizetype i, const GraphemeText& other, qsizetype j) const;
    // Length of the common character prefix of both texts, assuming (without
    // looking) that the first `from` characters agree.
    qsizetype commonPrefix(const GraphemeText& other, qsizetype from = 0) const;
    // Same characters, compared by canonical equivalence.
    bool equivalent(const GraphemeText& other) const;

private:
    // A segmented string. Never written while a value holds it.
    struct Storage {
        QString text;
        std::vector<qsizetype> bounds; // offsets into text of every boundary, from 0 to its length
    };
    // The two storages that successive revisions made by withTail() alternate between.
    struct Lineage;

    // Absolute UTF-16 offset of character `i` in the storage's text.
    qsizetype bound(qsizetype i) const { return m_storage->bounds[size_t(m_first + i)]; }
    const QString& text() const { return m_storage->text; }

    // A window of m_count characters starting at character m_first of the
    // storage, so slices share one string and one boundary list. Null when empty.
    std::shared_ptr<const Storage> m_storage;
    std::shared_ptr<Lineage> m_lineage; // null until withTail() made this value
    qsizetype m_first = 0;
    qsizetype m_count = 0;
};
