#pragma once
// Where the chunks that a transcript revision broke lie in the revised text.
//
// A revision of the running text breaks the chunk it touches and, since cutting
// goes on from a single position, every chunk cut after it. Most of those later
// chunks still read the same: a recogniser that corrects one word far back
// leaves the words after it alone. plan() walks the broken chunks in order
// from the rewind position and finds each one's text again at the next word
// boundary of the revised text (words compared case-folded, white space
// ignored):
//   - a chunk found right there is kept as it is, translation and all;
//   - a chunk found a little further on (within the length of the chunks
//     before it, plus a few characters) is kept, and the text in front of it
//     becomes the revised text of the first chunk that was not found (that
//     row is revised in place and translated again);
//   - at the first chunk found nowhere near, the walk stops: it and the chunks
//     after it are withdrawn, and the text from the plan's end is cut anew.
// Pure; no state.
#include "pipeline/text/GraphemeText.h"

#include <QList>
#include <QStringList>

class ChunkRealignment {
public:
    struct Step {
        enum class Kind { keep, revise };
        Kind kind = Kind::keep;
        qsizetype chunk = 0; // index into the broken chunks
        qsizetype from = 0;  // its characters in the revised text
        qsizetype to = 0;
        bool operator==(const Step&) const = default;
    };
    struct Plan {
        QList<Step> steps; // in text order, contiguous from the rewind position
        qsizetype end = 0; // where cutting goes on
        bool operator==(const Plan&) const = default;
    };

    // How far past the chunks skipped over a kept chunk may be found.
    static constexpr qsizetype slack = 16;
    // How many chunks the walk may skip to find the next one again.
    static constexpr qsizetype lookahead = 3;

    // `text` is the revised running text, `rewind` where the first broken chunk
    // began, `sources` the broken chunks' source texts in cut order.
    static Plan plan(const GraphemeText& text, qsizetype rewind, const QStringList& sources);

    // Whether two source texts read the same: words compared case-folded,
    // white space ignored.
    static bool sameText(const QString& a, const QString& b);
};
