#pragma once
// A text seen as user-perceived characters (extended grapheme clusters).
//
// The chunk cutter, the translation text rules, the pending-text clock and the
// source ledger all count in characters, not UTF-16 units. GraphemeText segments
// a string once and keeps the UTF-16 offset of every character boundary, so
// indexing, slicing and measuring by character cost nothing afterwards. Copies
// and slices are cheap: the string and the boundary list are implicitly shared.
#include <QList>
#include <QString>
#include <QStringView>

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
    qsizetype unitOffset(qsizetype i) const { return m_count ? m_bounds.at(m_first + i) - m_bounds.at(m_first) : 0; }
    // UTF-16 length of character `i`.
    qsizetype unitLength(qsizetype i) const { return m_bounds.at(m_first + i + 1) - m_bounds.at(m_first + i); }
    // Character `i` as a view of its code units.
    QStringView at(qsizetype i) const;
    // Characters [from, to), both clamped to 0 ... size().
    QStringView view(qsizetype from, qsizetype to) const;
    QStringView view(qsizetype from) const { return view(from, size()); }
    QString mid(qsizetype from, qsizetype to) const { return view(from, to).toString(); }
    // Characters [from, to) as a text of their own; shares this text's storage.
    GraphemeText slice(qsizetype from, qsizetype to) const;
    GraphemeText slice(qsizetype from) const { return slice(from, size()); }

    // Classes of a character are those of its first code point.
    char32_t firstScalar(qsizetype i) const;
    bool isLetter(qsizetype i) const;
    bool isNumber(qsizetype i) const;
    bool isLetterOrNumber(qsizetype i) const { return isLetter(i) || isNumber(i); }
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
    // Absolute UTF-16 offset of character `i` in m_text.
    qsizetype bound(qsizetype i) const { return m_bounds.at(m_first + i); }

    // A window of m_count characters starting at character m_first of the
    // segmented m_text, so slices share one string and one boundary list.
    QString m_text;
    QList<qsizetype> m_bounds; // offsets into m_text of every boundary
    qsizetype m_first = 0;
    qsizetype m_count = 0;
};
