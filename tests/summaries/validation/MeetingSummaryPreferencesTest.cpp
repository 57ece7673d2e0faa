// The user's alias text turned into the aliases requests carry.
#include "summaries/validation/MeetingSummaryPreferences.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Maps each character from '!' to '~' onto its full-width form by a fixed offset. For example, 'A'
// (0x41) becomes 0xFF21, which takes three bytes in UTF-8 instead of one.
QString fullWidth(const QString& ascii)
{
    QString out;
    for (const QChar c : ascii)
        out += QChar(c.unicode() - 0x21 + 0xFF01);
    return out;
}

TEST(MeetingSummaryPreferencesTest, NormalizedAliases)
{
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("name%1").arg(i);
    const QString name43 = QString(43, QLatin1Char('m'));
    const QString ascii128 = QString(128, QLatin1Char('a'));

    // Aliases are trimmed but otherwise kept as typed. Lines that repeat under case and width
    // folding keep the first spelling. Lines over 128 UTF-8 bytes are dropped rather than cut, and
    // at most ten aliases survive. The vertical-tab escape is split from "f" so that the f is not
    // read as a further hex digit.
    const struct {
        const char* label;
        QString text;
        QStringList aliases;
    } cases[] = {
        {"empty lines and repeats by key", QStringLiteral("Alpha\n\n  alpha  \n") + fullWidth("ALPHA") + "\nBeta",
         {"Alpha", "Beta"}},
        {"kept as typed, only trimmed", QStringLiteral("\t Dr. Chen \u3000\n陈博士"), {"Dr. Chen", "陈博士"}},
        {"twelve distinct lines give the first ten", twelve.join('\n'), twelve.mid(0, 10)},
        {"43 full-width letters (129 bytes) skipped, the half-width name kept",
         fullWidth(name43) + "\n" + name43, {name43}},
        {"128 bytes kept, 129 skipped", QString(129, QLatin1Char('b')) + "\n" + ascii128, {ascii128}},
        {"CRLF as LF", QStringLiteral("Alpha\r\nBeta\r\n"), {"Alpha", "Beta"}},
        {"every line break", QStringLiteral("a\rb\u0085c\u2028d\u2029e\x0B" "f\x0Cg"),
         {"a", "b", "c", "d", "e", "f", "g"}},
        {"nothing", QString(), {}},
        {"only blanks", QStringLiteral(" \n\t\n\u3000"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MeetingSummaryPreferences::normalizedAliases(c.text), c.aliases) << c.label;
}

} // namespace
