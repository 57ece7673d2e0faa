#pragma once
// Chunk cut rules: how far the running transcript may be cut into the next
// caption chunk. A sentence end is preferred, then a clause mark, then a flush of
// text that has stopped changing, and last a forced step, so long unpunctuated
// speech still reaches the translator in bounded pieces.
//
// Offsets and lengths are in characters (grapheme clusters) of the text passed
// in; only the hard end of a chunk is measured in UTF-16 units (160). The rules
// are pure: times come in as arguments.
#include "pipeline/text/GraphemeText.h"

#include <QStringView>

// Thresholds of the cut rules; one table per chunk length.
struct ChunkTuning {
    // The Latin clause rule is tried only when more than this many characters are uncut.
    int clauseTriggerChars = 30;
    // A Latin clause piece (through the space after its mark) must be longer than this.
    int clauseMinChars = 14;
    // The CJK clause rule is tried only when more than this many characters are uncut.
    int cjkClauseTriggerChars = 18;
    // A CJK clause piece (through its mark) must be longer than this.
    int cjkClauseMinChars = 9;
    // Forced step for spaceless text.
    int spacelessStepChars = 32;
    // Forced step for spaced text: cut after the last whitespace within this plus 16 characters.
    int spacedStepChars = 48;
    // Settle time of short pieces and base of the flush timing, seconds.
    double settleSeconds = 1.3;
    // A cut shorter than this that reaches the end of the text waits for settleSeconds.
    int spacelessSentenceMinChars = 6;
    int spacedSentenceMinChars = 14;

    static ChunkTuning shortChunks();
    static ChunkTuning mediumChunks();
    static ChunkTuning longChunks();
    // The table for a stored chunk length: "short", "long", anything else medium.
    static ChunkTuning preset(QStringView chunkLength);

    // Uncut text stable this long is flushed ...
    double flushStableSeconds() const;
    // ... when it is final, or when its first character is at least this old.
    double flushAgeSeconds() const;

    bool operator==(const ChunkTuning&) const = default;
};

// Whether the text is written in a script without spaces between words: some
// CJK (kana, ideographs, hangul syllables) and no more ASCII letters than that.
bool isSpacelessScript(QStringView text);

// The offset up to which `text` may be cut by punctuation alone; a result not
// greater than `doneChars` means punctuation allows no cut.
qsizetype sentenceCutoff(const GraphemeText& text, qsizetype doneChars, const ChunkTuning& tuning);

// End offset (exclusive) of the next chunk of the running text; a result not
// greater than `doneChars` means nothing is cut now.
//   age:       seconds since the first non-whitespace uncut character was first seen (0 if none)
//   stableFor: seconds since the uncut text last changed (0 when it is empty)
//   finalized: no volatile transcript is pending
// Work is proportional to the uncut text, not to the part already cut.
qsizetype translationCutoff(const GraphemeText& text, qsizetype doneChars, const ChunkTuning& tuning,
                           double age, double stableFor, bool finalized);
