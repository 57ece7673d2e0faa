// The word-error measure the recogniser tests judge transcripts by: the
// sentence marks of the finals are no words and change no word.
#include "support/FliteSpeech.h"

#include <gtest/gtest.h>

TEST(WordErrorRate, SentenceMarksAreNotCountedAsErrors)
{
    const QString reference = QStringLiteral("Today we will review the budget. Please send me the report.");
    const struct {
        const char* hypothesis;
        double rate;
    } cases[] = {
        {"today we will review the budget please send me the report", 0.0},
        {"today we will review the budget. please send me the report.", 0.0},
        {"today we will review the budget.please send me the report。", 0.0},
        {"Today, we will review the budget… Please send me the report?", 0.0},
        // Real errors still count: one word wrong and one missing, of eleven.
        {"today we will review the bucket. please send me report.", 2.0 / 11},
        {"", 1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FliteSpeech::wordErrorRate(reference, QString::fromUtf8(c.hypothesis)), c.rate)
            << c.hypothesis;
}
