#pragma once
// What of a decoder's running hypothesis is shown as provisional text.
//
// The last word of a hypothesis is the one whose sound is still arriving: the
// decoder guesses it from a partial word and often replaces it (and the word
// before it) a tenth of a second later. The chunk cut rules may cut provisional
// text that has run long at its last space, so a guessed word that is shown
// can be cut into a chunk and the chunk then withdrawn when the guess changes.
// The provisional text therefore leaves that word out; it becomes visible when
// the next word begins or the utterance's final arrives. The only word of a
// hypothesis is kept, so the first words of an utterance show as early as
// before. Pure.
#include <QString>

namespace ProvisionalText {

// `hypothesis` (words separated by single spaces, as the decoder writes them)
// without its last word when it has more than one.
QString withoutOpenWord(const QString& hypothesis);

} // namespace ProvisionalText
