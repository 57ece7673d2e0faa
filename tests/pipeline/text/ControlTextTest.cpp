/*
 * Checks ControlText::cleanLine case by case. Control, separator and bidirectional characters
 * become spaces, while other format characters stay. The ends are trimmed, and the result keeps at
 * most maxCharacters user-perceived characters, counted after that replacement and never split.
 * Only a bounded front of the input is read, so a character running past it is dropped whole.
 */
#include "pipeline/text/ControlText.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

TEST(ControlText, CleanLineIsOneTrimmedLineOfBoundedCharacters)
{
    // This family is 11 UTF-16 units. Of the 520 units read, 47 whole families fill 517 and the
    // 48th would end at 528, so 47 remain.
    const QString family = u"👨\u200D👩\u200D👧\u200D👦"_s;
    const struct {
        const char* what;
        QString text;
        qsizetype maxCharacters;
        QString line;
    } cases[] = {
        {"plain", u"English"_s, 64, u"English"_s},
        {"NUL, C0, DEL, C1 and separators become spaces", u"a\u0000b\tc\u007Fd\u0085e\u2028f\u2029g"_s, 64,
         u"a b c d e f g"_s},
        {"bidirectional controls become spaces", u"a\u202Ab\u202Bc\u202Cd\u202De\u202Ef\u2066g\u2067h\u2068i\u2069j\u200Ek\u200Fl\u061Cm"_s,
         64, u"a b c d e f g h i j k l m"_s},
        {"other format characters stay", u"a\u200Db\u00ADc"_s, 64, u"a\u200Db\u00ADc"_s},
        {"ends trimmed", u"\n  Korean \r\n"_s, 64, u"Korean"_s},
        {"only controls", QString(3, QChar(0)), 64, QString()},
        {"cut at the bound", QString(10'000, u'x'), 64, QString(64, u'x')},
        // CR LF is one character, and two spaces once cleaned: counted after.
        {"counted after the controls became spaces", QString(62, u'x') + u"\r\nyy"_s, 64, QString(62, u'x')},
        {"a CR LF within the bound", u"ab\r\ncd"_s, 6, u"ab  cd"_s},
        {"cut after a whole character of 8 bytes", u"ab👍🏽👍🏽"_s, 3, u"ab👍🏽"_s},
        {"a combining mark stays with its letter", u"Cafe\u0301s"_s, 4, u"Cafe\u0301"_s},
        {"no characters", u"English"_s, 0, QString()},
        // Only the first 8 * 64 + 8 = 520 units are read: a character that goes
        // on past them is left out, not cut.
        {"a family emoji (11 units) is not cut by the read", family.repeated(64), 64, family.repeated(47)},
        {"a letter with hundreds of combining marks that goes on past the read is left out",
         u"Review e"_s + QString(600, QChar(0x0301)), 64, u"Review"_s},
        {"a read that ends between the halves of a skin tone", u"e"_s + QString(24, QChar(0x0301)) + u"👍🏽👍🏽"_s, 3,
         u"e"_s + QString(24, QChar(0x0301)) + u"👍🏽"_s},
    };
    // Each failure names its case by what.
    for (const auto& c : cases)
        EXPECT_EQ(ControlText::cleanLine(c.text, c.maxCharacters), c.line) << c.what;
}
