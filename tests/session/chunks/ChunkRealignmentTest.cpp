// Where the chunks a revision broke lie in the revised text.
#include "session/chunks/ChunkRealignment.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// Failure messages show a step as, for example, "keep 1 [22, 37)", a chunk index with a half-open
// range.
void PrintTo(const ChunkRealignment::Step& s, std::ostream* out)
{
    *out << (s.kind == ChunkRealignment::Step::Kind::keep ? "keep " : "revise ") << s.chunk << " [" << s.from << ", "
         << s.to << ")";
}

namespace {

using Kind = ChunkRealignment::Step::Kind;

// Each row plans the chunks in the revised text from the rewind position. A keep or revise step
// names a chunk and its range, and end is where cutting resumes. In the first row, "Today we  will
// review " spans [0, 22), trailing space included, then "the budget for " spans [22, 37) and "the
// next quarter" spans [37, 53).
TEST(ChunkRealignment, BrokenChunksAreFoundAgainWhereTheyReadTheSame)
{
    struct Row {
        const char* name;
        const char* text;
        qsizetype rewind;
        QStringList sources;
        QList<ChunkRealignment::Step> steps;
        qsizetype end;
    };
    // Most rows re-find these three chunk sources.
    const QStringList three = {"today we will review", "the budget for", "the next quarter"};
    const std::vector<Row> rows = {
        {"nothing changed but the case and the spaces: every chunk is kept",
         "Today we  will review the budget for the next quarter", 0, three,
         {{Kind::keep, 0, 0, 22}, {Kind::keep, 1, 22, 37}, {Kind::keep, 2, 37, 53}}, 53},
        {"a word of the first chunk changed: it is revised in place, the others kept",
         "today we will view the budget for the next quarter", 0, three,
         {{Kind::revise, 0, 0, 19}, {Kind::keep, 1, 19, 34}, {Kind::keep, 2, 34, 50}}, 50},
        {"the last chunk changed: it is withdrawn and cut anew from the plan's end",
         "today we will review the budget for the next quarters", 0, three,
         {{Kind::keep, 0, 0, 21}, {Kind::keep, 1, 21, 36}}, 36},
        {"a chunk whose last word runs on is not the same chunk",
         "today we will reviewing the budget for the next quarter", 0, three,
         {{Kind::revise, 0, 0, 24}, {Kind::keep, 1, 24, 39}, {Kind::keep, 2, 39, 55}}, 55},
        {"the first chunk vanished: the next one is kept where it now begins",
         "the budget for the next quarter", 0, three,
         {{Kind::keep, 1, 0, 15}, {Kind::keep, 2, 15, 31}}, 31},
        {"from a rewind position after earlier text",
         "Hello all. today we will review the budget for the next quarter", 11, three,
         {{Kind::keep, 0, 11, 32}, {Kind::keep, 1, 32, 47}, {Kind::keep, 2, 47, 63}}, 63},
        {"nothing reads the same: every chunk is withdrawn",
         "tomorrow they reviewed a plan", 0, three, {}, 0},
        {"a chunk found too far on is not taken",
         "completely different words that go on and on for a long while and then the budget for", 0,
         {"today we", "the budget for"}, {}, 0},
        {"the revision ran the text on without a space: the last chunk is withdrawn",
         "today we will review the budget for the next quarterly", 0, three,
         {{Kind::keep, 0, 0, 21}, {Kind::keep, 1, 21, 36}}, 36},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The revised text is measured in graphemes, so the offsets count graphemes.
        const ChunkRealignment::Plan plan =
            ChunkRealignment::plan(GraphemeText(QString::fromUtf8(row.text)), row.rewind, row.sources);
        EXPECT_EQ(plan.steps, row.steps);
        EXPECT_EQ(plan.end, row.end);
    }
}

// Only case and spacing are ignored: "plan" and "plans" still differ.
TEST(ChunkRealignment, SameTextIgnoresCaseAndSpaces)
{
    EXPECT_TRUE(ChunkRealignment::sameText(QStringLiteral(" The Plan  now"), QStringLiteral("the plan now ")));
    EXPECT_FALSE(ChunkRealignment::sameText(QStringLiteral("the plan"), QStringLiteral("the plans")));
}

} // namespace
