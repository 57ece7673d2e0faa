/*
 * Trims the last, still-open word from a running hypothesis to give the text shown as provisional.
 */
#include "pipeline/speech/ProvisionalText.h"

namespace ProvisionalText {

QString withoutOpenWord(const QString& hypothesis)
{
    const QString words = hypothesis.simplified();
    const qsizetype space = words.lastIndexOf(u' ');
    // "we will go" becomes "we will"; "hello" and "" stay as they are.
    return space > 0 ? words.left(space) : words;
}

} // namespace ProvisionalText
