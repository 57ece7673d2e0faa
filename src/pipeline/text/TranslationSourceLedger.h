#pragma once
// Which chunk was cut from which stretch of the running source text, so that a
// later revision of the transcript can withdraw the chunks it broke and have
// that text cut again. Offsets are characters (grapheme clusters); characters
// compare by canonical equivalence.
#include "pipeline/text/GraphemeText.h"

#include <QSet>
#include <QUuid>

#include <optional>
#include <span>
#include <vector>

struct TranslationSourceLedger {
    struct Span {
        QUuid id;          // the chunk's id
        qsizetype lower;   // first character of the chunk in `source`
        qsizetype upper;   // one past its last character
    };

    struct Reconciliation {
        std::optional<qsizetype> rewind; // where cutting starts again
        QSet<QUuid> removed;             // chunks the revision broke
        bool operator==(const Reconciliation&) const = default;
    };

    // The running text as last reconciled.
    GraphemeText source;
    // In cut order: ascending, not overlapping. The chunk cutter appends directly.
    std::vector<Span> spans;
    // Offset up to which the running text was last reported final.
    qsizetype finalizedThrough = 0;

    // Takes the revised running text. The first span the revision broke and every
    // later span are dropped and reported; a span ending where the texts start to
    // differ is broken too when the text now runs on across its end (a letter,
    // number or whitespace after a last character that is no punctuation) and that
    // end is not final yet.
    //
    // Text before `finalizedThrough` is committed and never revised (a revision of
    // the committed text goes through trim() or a fresh ledger), so comparison
    // starts at its last character: the work is proportional to the uncommitted tail.
    Reconciliation reconcile(const GraphemeText& newSource);

    // Records `offset` as final and returns the spans lying wholly before it,
    // oldest first. The result is a view into `spans`, valid until the ledger
    // next changes; finding it costs O(log spans).
    std::span<const Span> finalizedIDs(qsizetype offset);

    // The running text lost its first `count` characters; `newSource` is what is left.
    void trim(qsizetype count, const GraphemeText& newSource);
};
