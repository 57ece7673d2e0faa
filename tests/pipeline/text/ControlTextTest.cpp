#include "pipeline/text/ControlText.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(ControlText, CleanLineIsOneTrimmedLineOfBoundedCharacters)
{
    const struct {
        const char* what;
        QString text;
        qsizetype maxCharacters;
        QString line;
    } cases[] = {
        {"plain", u"English"_s, 64, u"English"_s},
        {"NUL, C0, DEL, C1 and separators become spaces", u"a\u0000b\tc\u007Fd\u0085e\u2028f\u2029g"_s, 64,
         u"a b c d e f g"_s},
        {"ends trimmed", u"\n  Korean \r\n"_s, 64, u"Korean"_s},
        {"only controls", QString(3, QChar(0)), 64, QString()},
        {"cut at the bound", QString(10'000, u'x'), 64, QString(64, u'x')},
        {"cut after a whole character of 8 bytes", u"ab👍🏽👍🏽"_s, 3, u"ab👍🏽"_s},
        {"a combining mark stays with its letter", u"Cafe\u0301s"_s, 4, u"Cafe\u0301"_s},
        {"no characters", u"English"_s, 0, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControlText::cleanLine(c.text, c.maxCharacters), c.line) << c.what;
}
