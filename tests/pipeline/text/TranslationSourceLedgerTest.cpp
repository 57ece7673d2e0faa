/*
 * Tests TranslationSourceLedger, which holds a source text, spans of {id, lower, upper} in
 * character offsets, and finalizedThrough. reconcile adopts a revised source and removes the first
 * span that no longer matches together with every later one, returning their start and ids.
 * finalizedIDs reports spans ending at or before an offset and records that offset, and trim
 * shifts everything down and replaces the source.
 */
#include "pipeline/text/TranslationSourceLedger.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using Ledger = TranslationSourceLedger;

namespace {

const QUuid A = QUuid::createUuid();
const QUuid B = QUuid::createUuid();
const QUuid C = QUuid::createUuid();

// Sets the fields directly, so each case starts from a known state without going through
// reconcile.
Ledger ledger(const QString& source, std::vector<Ledger::Span> spans, qsizetype finalizedThrough = 0)
{
    Ledger l;
    l.source = GraphemeText(source);
    l.spans = std::move(spans);
    l.finalizedThrough = finalizedThrough;
    return l;
}

QList<QUuid> ids(const std::vector<Ledger::Span>& spans)
{
    QList<QUuid> out;
    for (const auto& s : spans)
        out << s.id;
    return out;
}

} // namespace

TEST(TranslationSourceLedger, ReconcileFindsTheFirstBrokenSpan)
{
    // expected is {start of the first broken span, its id and all later ones}, or {} when none
    // broke, and kept is what stays in spans. In these cases a letter or a space right after a
    // span's end breaks it, unless finalizedThrough already reaches that end.
    const struct {
        const char* label;
        QString source;
        std::vector<Ledger::Span> spans;
        qsizetype finalizedThrough;
        QString revised;
        Ledger::Reconciliation expected;
        QList<QUuid> kept;
    } cases[] = {
        {"text only grows", u"Hello world. How are you"_s, {{A, 0, 12}}, 0, u"Hello world. How are you doing"_s, {}, {A}},
        {"revision inside the span", u"Hello world. How are you"_s, {{A, 0, 12}}, 0, u"Hello word. How"_s,
         {0, {A}}, {}},
        {"word continues across a flushed cut", u"Hello world"_s, {{A, 0, 11}}, 0, u"Hello worldwide"_s, {0, {A}}, {}},
        {"a mark follows the cut", u"Hello world"_s, {{A, 0, 11}}, 0, u"Hello world, and"_s, {}, {A}},
        {"a space follows the cut", u"Hello world"_s, {{A, 0, 11}}, 0, u"Hello world and"_s, {0, {A}}, {}},
        {"the cut is already final", u"Hello world"_s, {{A, 0, 11}}, 11, u"Hello worldwide"_s, {}, {A}},
        {"span ends with punctuation", u"Hello world."_s, {{A, 0, 12}}, 0, u"Hello world. Next"_s, {}, {A}},
        {"nothing follows yet", u"Hello world"_s, {{A, 0, 11}}, 0, u"Hello world"_s, {}, {A}},
        {"revision inside the middle span", u"One two. Three four. Five six."_s, {{A, 0, 8}, {B, 8, 20}, {C, 20, 30}}, 0,
         u"One two. Tree four. Five six."_s, {8, {B, C}}, {A}},
        {"revision after every span", u"One two. Three"_s, {{A, 0, 8}}, 0, u"One two. Thr"_s, {}, {A}},
        {"canonically equal revision", u"Caf\u00e9 ok. Then"_s, {{A, 0, 8}}, 0, u"Cafe\u0301 ok. Then we"_s, {}, {A}},
        {"emoji gains a skin tone", u"Nice 👍 yes"_s, {{A, 0, 6}}, 0, u"Nice 👍🏽 yes"_s, {0, {A}}, {}},
        {"no spans", u"abc"_s, {}, 0, u"xyz"_s, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Ledger l = ledger(c.source, c.spans, c.finalizedThrough);
        EXPECT_EQ(l.reconcile(GraphemeText(c.revised)), c.expected);
        EXPECT_EQ(ids(l.spans), c.kept);
        EXPECT_EQ(l.source.string(), c.revised);
    }
}

TEST(TranslationSourceLedger, FinalizedSpansAndTrim)
{
    Ledger l = ledger(u"Hello world. How are you doing today"_s, {{A, 0, 12}, {B, 12, 30}});
    // A ends at 12, which is within 20, so only A is reported; B would need an offset of 30.
    const auto finalized = l.finalizedIDs(20);
    ASSERT_EQ(finalized.size(), 1u);
    EXPECT_EQ(finalized[0].id, A);
    EXPECT_EQ(l.finalizedThrough, 20);
    EXPECT_EQ(l.finalizedIDs(30).size(), 2u);
    EXPECT_EQ(l.finalizedIDs(11).size(), 0u);

    // The later calls moved finalizedThrough, and this call puts it back to 20 for the trim.
    l.finalizedIDs(20);
    // Offsets drop by 15: A (upper 12) falls out, B becomes [0, 15] with its lower end clamped,
    // and finalizedThrough goes from 20 to 5.
    l.trim(15, GraphemeText(u"are you doing today"_s));
    ASSERT_EQ(l.spans.size(), 1u);
    EXPECT_EQ(l.spans[0].id, B);
    EXPECT_EQ(l.spans[0].lower, 0);
    EXPECT_EQ(l.spans[0].upper, 15);
    EXPECT_EQ(l.finalizedThrough, 5);
    EXPECT_EQ(l.source.string(), u"are you doing today"_s);

    l.trim(100, GraphemeText());
    EXPECT_TRUE(l.spans.empty());
    EXPECT_EQ(l.finalizedThrough, 0);
}

TEST(TranslationSourceLedger, RevisionsAfterTheFinalizedOffsetStillBreakSpans)
{
    Ledger l = ledger(u"Alpha beta. Gamma delta."_s, {{A, 0, 11}, {B, 11, 24}});
    l.finalizedIDs(11);
    EXPECT_EQ(l.reconcile(GraphemeText(u"Alpha beta. Gamma delta. More"_s)), Ledger::Reconciliation{});
    // The changed last character lies inside B, past the finalized 11, so B breaks at 11 while A
    // stays.
    EXPECT_EQ(l.reconcile(GraphemeText(u"Alpha beta. Gamma deltas"_s)), (Ledger::Reconciliation{11, {B}}));
    EXPECT_EQ(ids(l.spans), QList<QUuid>{A});

    // The last final character still joins what follows it: U+0600 takes the next space.
    Ledger joined = ledger(u"ab\u0600"_s, {{A, 0, 3}});
    joined.finalizedIDs(3);
    // Finalizing through the span's end does not keep the span when its last character joins the
    // next one.
    EXPECT_EQ(joined.reconcile(GraphemeText(u"ab\u0600 next"_s)), (Ledger::Reconciliation{0, {A}}));
}
