// What of the decoder's running hypothesis is shown as provisional text.
#include "pipeline/speech/ProvisionalText.h"

#include <gtest/gtest.h>

TEST(ProvisionalText, TheWordStillBeingHeardIsLeftOutUnlessItIsTheOnlyOne)
{
    const struct {
        const char* hypothesis;
        const char* shown;
    } cases[] = {
        {"", ""},
        // The first word of an utterance shows at once.
        {"good", "good"},
        {"good morning", "good"},
        {"i would like to hear what the design team sync sub", "i would like to hear what the design team sync"},
        // Spacing as the decoder may leave it.
        {"  the  budget   for ", "the budget"},
        {"  the  ", "the"},
        {"what'd he does", "what'd he"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProvisionalText::withoutOpenWord(QString::fromUtf8(c.hypothesis)), QString::fromUtf8(c.shown))
            << c.hypothesis;
}
