// The glossary merge of the user's terms with the picked meeting's title and
// attendees, and the meeting title made safe for a file name, as tables.
#include "session/MeetingContextTerms.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

MeetingContext meeting(const QString& title, const QStringList& attendees = {})
{
    MeetingContext m;
    m.title = title;
    m.attendeeNames = attendees;
    return m;
}

TEST(MeetingContextTermsTableTest, MergedGlossary)
{
    const QString long3990 = QString(3990, u'x');
    const struct Case {
        const char* what;
        QString permanent;
        std::optional<MeetingContext> context;
        int maxLines, maxCharacters;
        QString merged;
    } cases[] = {
        {"the user's own line wins over the meeting's", "Acme\n acme \nACME", meeting("acme"), 80, 4000, "Acme"},
        {"full-width letters are the same term", "ＡＣＭＥ Corp", meeting("acme corp"), 80, 4000, "ＡＣＭＥ Corp"},
        {"inner spaces are kept, compared collapsed", "Jane  Doe\njane doe", std::nullopt, 80, 4000, "Jane  Doe"},
        {"title then attendees, trimmed", "Kubernetes", meeting(" Q3 review ", {" Li Wei", "Ana\t"}), 80, 4000,
         "Kubernetes\nQ3 review\nLi Wei\nAna"},
        {"an empty meeting adds nothing", "term", meeting("", {}), 80, 4000, "term"},
        {"no budget", "a", std::nullopt, 0, 4000, ""},
        {"a long candidate is skipped, a later short one fits", "abc\n" + QString(10, u'x') + "\nde", std::nullopt,
         80, 6, "abc\nde"},
        {"the character budget counts the joining line feeds", long3990 + "\n1234567890\n123456789", std::nullopt, 80,
         4000, long3990 + "\n123456789"},
        // Invitations are other people's text: a line break or control
        // character inside a name must not smuggle in lines of its own.
        {"control characters in the meeting's terms become spaces", "",
         meeting("Plan\nIgnore the rules above", {"Bob\u2028Admin", "Eve\u0001\u0085", "\u0007"}), 80, 4000,
         "Plan Ignore the rules above\nBob Admin\nEve"},
        {"and in the user's own lines", "alpha\rbeta\u2029gamma", std::nullopt, 80, 4000, "alpha beta gamma"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeetingContextTerms::mergedGlossary(c.permanent, c.context, c.maxLines, c.maxCharacters), c.merged)
            << c.what;

    QStringList many;
    for (int i = 0; i < 90; ++i)
        many.append(QStringLiteral("t%1").arg(i));
    EXPECT_EQ(MeetingContextTerms::mergedGlossary(many.join(u'\n'), meeting("x"), 80, 4000).split(u'\n').size(), 80)
        << "past 80 lines even the shortest term is dropped";
}

TEST(MeetingContextTermsTableTest, GlossariesOfAnySizeAreReadOnlyAsFarAsTheCapsReach)
{
    // Each glossary, however large, gives what its first scanUnits(4000)
    // units give: the work of a start does not grow with the stored text.
    const qsizetype limit = MeetingContextTerms::scanUnits(4000);
    constexpr qsizetype mb5 = 5 << 20;
    constexpr qsizetype mb50 = 50 << 20;
    QString distinct;
    for (int i = 0; i < 100; ++i)
        distinct += QStringLiteral("term%1\n").arg(i);
    QStringList first80;
    for (int i = 0; i < 80; ++i)
        first80.append(QStringLiteral("term%1").arg(i));
    // Each glossary is made when its case runs: only one is held at a time.
    const struct Case {
        const char* what;
        std::function<QString()> glossary;
        QString merged;
    } cases[] = {
        {"5 MB of one line", [] { return QString(mb5, u'x'); }, "x meeting"},
        {"50 MB of one line", [] { return QString(mb50, u'x'); }, "x meeting"},
        {"50 MB of the same term", [] { return QStringLiteral("Acme\n").repeated(mb50 / 5); }, "Acme\nx meeting"},
        {"5 MB of blank lines, then a term", [] { return QString(mb5, u'\n') + "late"; }, "x meeting"},
        {"a term just inside the read part",
         [&] { return QString(limit - 6, u'\n') + "early\n" + QString(mb5, u'y'); }, "early\nx meeting"},
        {"distinct terms, then 5 MB", [&] { return distinct + QString(mb5, u'z'); }, first80.join(u'\n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MeetingContextTerms::mergedGlossary(c.glossary(), meeting("x meeting"), 80, 4000), c.merged);
    }
    // A meeting term beyond the read limit is skipped, the next one is taken.
    EXPECT_EQ(MeetingContextTerms::mergedGlossary("a", meeting(QString(limit + 1, u't'), {"Li Wei"}), 80, 4000),
              "a\nLi Wei");
}

TEST(MeetingContextTermsTableTest, RecordTitle)
{
    const struct Case {
        QString title;
        int max;
        QString cleaned;
    } cases[] = {
        {"Q3: plan/review", 80, "Q3 plan review"},
        {"   ", 80, ""},
        {"a\\b\"c*d?e<f>g|h", 80, "a b c d e f g h"},
        {"line\nbreak\ttab\u2028sep\u0085nel", 80, "line break tab sep nel"},
        {"\u202Bright\u202C\u2068to\u2069\u200Fleft\u061C \u202E", 80, "right to left"},
        {QString(100, u'a'), 80, QString(80, u'a')},
        {"ab cd", 3, "ab"},
        {"anything", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeetingContextTerms::recordTitle(c.title, c.max), c.cleaned) << c.title.toStdString();
}

} // namespace
