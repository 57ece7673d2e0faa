// Running text, reconciliation and chunk cutting of a running session, over a
// scripted engine and a fake translator on FakeClock.
#include "session/chunks/FlowSession.h"

#include "foundation/L10n.h"
#include "pipeline/text/GraphemeText.h"
#include "session/lifecycle/SessionCore.h"

namespace {

// One scripted action: hear feeds volatile text, final feeds final text, and wait runs the session
// for the given seconds of fake time.
struct Step {
    enum Kind { hear, final, wait } kind;
    QString text;
    double seconds = 0;
};
// The helpers take UTF-8 literals so rows can be written as plain strings.
Step hear(const char* text) { return {Step::hear, QString::fromUtf8(text)}; }
Step final(const char* text) { return {Step::final, QString::fromUtf8(text)}; }
Step wait(double seconds) { return {Step::wait, {}, seconds}; }

// Replays the steps in order on one session; time moves only on wait steps.
void play(FlowSession& f, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        switch (step.kind) {
        case Step::hear:
            f.hear(step.text);
            break;
        case Step::final:
            f.final(step.text);
            break;
        case Step::wait:
            f.run(step.seconds);
            break;
        }
    }
}

// One letter per chunk in order, for example "FF" for two chunks whose sources are final.
QString finalFlags(FlowSession& f)
{
    QString out;
    for (const CaptionChunk& c : f.state().chunks())
        out += c.sourceFinal ? u'F' : u'v';
    return out;
}

TEST(ChunkCutting, SequencesOfVolatileAndFinalTextGiveTheseChunks)
{
    struct Row {
        const char* name;
        std::vector<Step> steps;
        QStringList chunks;
        QString finalFlags; // F: source final, v: cut from volatile text
        QString pending;
    };
    // Each row lists its steps, then the expected chunk sources, their final flags and the uncut
    // pending text.
    const std::vector<Row> rows = {
        {"final sentences are cut through the last sentence end",
         {final("Good morning everyone. Let us review the plan for the next quarter."), wait(3)},
         {"Good morning everyone. Let us review the plan for the next quarter."},
         "F",
         {}},
        {"a volatile sentence is cut, then becomes final",
         {hear("Good morning everyone. Let us"), wait(1), final("Good morning everyone. Let us begin."), wait(3)},
         {"Good morning everyone.", "Let us begin."},
         "FF",
         {}},
        {"volatile text only: the cut chunk is not final yet",
         {hear("Good morning everyone. Let us"), wait(1)},
         {"Good morning everyone."},
         "v",
         "Let us"},
        {"a revision of cut text withdraws the chunk and cuts it again",
         {hear("Good morning everyone. Let us"), wait(1), hear("Good morning, everybody. Let us go"), wait(1)},
         {"Good morning, everybody."},
         "v",
         "Let us go"},
        {"the text after a revision keeps its first-seen times: heard 4 s ago, stable 2 s, it is flushed",
         {hear("Good morning everyone. Let us"), wait(1), hear("Good morning, everybody. Let us go"), wait(3)},
         {"Good morning, everybody.", "Let us go"},
         "vv",
         {}},
        {"words appended to volatile text keep the chunk",
         {hear("Good morning everyone. Let"), wait(1), hear("Good morning everyone. Let us go on"), wait(0.4)},
         {"Good morning everyone."},
         "v",
         "Let us go on"},
    };
    // Each row gets a fresh, started session, so no chunk or time carries over between rows.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlowSession f;
        f.start();
        play(f, row.steps);
        EXPECT_EQ(f.sources(), row.chunks);
        EXPECT_EQ(finalFlags(f), row.finalFlags);
        EXPECT_EQ(f.state().pendingEn(), row.pending);
    }
}

TEST(ChunkCutting, AWithdrawnChunksRequestIsCancelledAndItsLateResultsDropped)
{
    FlowSession f;
    f.start();
    f.hear(QStringLiteral("Good morning everyone. Let us"));
    f.run(1);
    // After 1 s the first sentence has been cut from the volatile text and sent as the only
    // request.
    ASSERT_EQ(f.translator().requests.size(), 1);
    const QUuid withdrawn = f.translator().requests.at(0).id;
    EXPECT_EQ(f.state().inflight(), 1);

    f.hear(QStringLiteral("Good morning, everybody. Let us go"));
    // Refreshing the pending text applies the revision. The cut chunk is withdrawn, its request is
    // cancelled, no attempt stays active, and doneChars goes back to 0.
    f.state().refreshPending();
    EXPECT_EQ(f.translator().cancelled, QList<QUuid>{withdrawn});
    EXPECT_EQ(f.state().inflight(), 0);
    EXPECT_TRUE(f.state().activeTranslationAttempts().isEmpty());
    EXPECT_TRUE(f.state().chunks().isEmpty());
    EXPECT_EQ(f.state().doneChars(), 0);

    // A second later the revised sentence is cut and sent as request 1.
    f.run(1);
    ASSERT_EQ(f.translator().requests.size(), 2);
    EXPECT_EQ(f.state().inflight(), 1);
    // The withdrawn request's delta and end arrive late: nothing changes.
    f.translator().stream(0, {QStringLiteral("早上好")});
    f.failRequest(0);
    EXPECT_EQ(f.state().inflight(), 1);
    EXPECT_TRUE(f.chunk(0).zh.isEmpty());
    EXPECT_TRUE(f.state().translationRetryQueue().pending.isEmpty());
}

TEST(ChunkCutting, ATickWhilePausedOrSwitchingChangesNothing)
{
    // The same check runs once while paused and once while switching meeting language.
    for (const bool paused : {true, false}) {
        FlowSession f;
        f.start();
        f.hear(QStringLiteral("Good morning everyone. Let us"));
        paused ? f.state().setPaused(true) : f.state().setSwitchingMeetingLanguage(true);
        // The marker shows whether the tick rewrote the pending text.
        f.state().setPendingEn(QStringLiteral("untouched"));
        f.state().tickChunks();
        EXPECT_TRUE(f.state().chunks().isEmpty());
        EXPECT_EQ(f.state().pendingEn(), QStringLiteral("untouched"));
    }
}

// The uncut text begins with a space followed by more than 160 units without
// one: no rule cuts past that space, so it is consumed on its own.
TEST(ChunkCutting, ALongRunWithoutSpacesAfterASpaceStillAdvances)
{
    // After 6 s three chunks are expected: the sentence first, then the 200-unit run split into
    // two pieces, the first at most 160 units.
    FlowSession f;
    f.start();
    const QString run(200, u'a');
    f.final(QStringLiteral("Look at this link.") + u' ' + run);
    f.run(6);
    ASSERT_EQ(f.sources().size(), 3) << f.sources().join(u'|').toStdString();
    EXPECT_EQ(f.sources().at(0), QStringLiteral("Look at this link."));
    EXPECT_EQ(f.sources().at(1) + f.sources().at(2), run);
    EXPECT_LE(f.sources().at(1).size(), 160);
    EXPECT_TRUE(f.state().pendingEn().isEmpty());
}

// A 400-unit volatile text flushed at once must be split into at least three parts, since 400 >
// 2·160.
TEST(ChunkCutting, FlushingTheTailCutsItIntoPartsOfAtMost160Units)
{
    FlowSession f;
    f.start();
    QString words;
    while (words.size() < 400)
        words += QStringLiteral("several words ");
    // "several words " has 14 units: 28 copies give 392, a 29th gives 406, and truncation leaves
    // the text ending in "several ".
    words.truncate(400);
    f.hear(words);
    f.state().flushPendingTail(true);
    ASSERT_EQ(f.sources().size(), 3);
    for (const QString& piece : f.sources())
        EXPECT_LE(piece.size(), 160);
    EXPECT_EQ(f.sources().join(u' ').simplified(), words.simplified());
    // trimmed drops that trailing space, so doneChars is 399 graphemes.
    EXPECT_EQ(f.state().doneChars(), GraphemeText(words.trimmed()).size());
    EXPECT_EQ(f.translator().requests.size(), 3);
    for (const CaptionChunk& c : f.state().chunks())
        EXPECT_EQ(c.timingPendingAt, std::nullopt);

    // Nothing but spaces and punctuation: no change.
    FlowSession g;
    g.start();
    g.hear(QStringLiteral("  ... ,  "));
    g.state().flushPendingTail(true);
    EXPECT_TRUE(g.state().chunks().isEmpty());
    EXPECT_EQ(g.state().doneChars(), 0);
}

TEST(ChunkCutting, TheStopFlushesTheTailWithoutTranslating)
{
    FlowSession f;
    f.start();
    f.hear(QStringLiteral("and then we were"));
    // The stop cuts the pending tail into a chunk but sends no translation request; settle lets
    // the queued work finish first.
    f.state().stop(L10n::tr(QStringLiteral("已停止")));
    FlowSession::settle();
    EXPECT_EQ(f.sources(), QStringList{QStringLiteral("and then we were")});
    EXPECT_TRUE(f.translator().requests.isEmpty());
}

TEST(ChunkCutting, TrimmingDropsCutTextBeyond2000CharactersAndKeepsThePendingTimes)
{
    // A cut text of exactly 2000 characters is kept; 2001 characters are trimmed away, together
    // with the span that covers them.
    for (const int done : {2000, 2001}) {
        SCOPED_TRACE(done);
        FlowSession f;
        f.start();
        CaptionState& s = f.state();
        // With the chunk timer stopped, " and the rest" stays pending while trimming runs.
        s.core().chunkFlow().stopTimer(); // the pending text stays uncut
        const QString cut(done, u'x');
        s.setCommittedEn(cut + QStringLiteral(" and the rest"));
        // This first refresh records when the pending text was first seen, before doneChars marks
        // the x's as cut.
        s.refreshPending();
        s.sourceLedger().spans.push_back({QUuid::createUuid(), 0, done});
        s.setDoneChars(done);
        s.refreshPending();
        const double firstSeen = s.pendingClock().firstNonWhitespaceSeen().value();
        // The clock is moved so that a recomputed first-seen time would differ from the saved one.
        f.clock().advance(5.0);

        s.trimCommitted();
        s.refreshPending();
        EXPECT_EQ(s.pendingEn(), QStringLiteral("and the rest"));
        EXPECT_EQ(s.pendingClock().firstNonWhitespaceSeen(), firstSeen);
        if (done == 2000) {
            EXPECT_EQ(s.doneChars(), 2000);
            EXPECT_EQ(s.sourceLedger().spans.size(), 1u);
        } else {
            EXPECT_EQ(s.committedEn(), QStringLiteral("and the rest"));
            EXPECT_EQ(s.doneChars(), 0);
            EXPECT_TRUE(s.sourceLedger().spans.empty());
            EXPECT_EQ(s.fullText(), QStringLiteral("and the rest"));
        }
    }
}

TEST(ChunkCutting, TheRunningTextTrimsSpacesAndTabsButKeepsLineBreaks)
{
    FlowSession f;
    f.start();
    // The volatile text comes after the final text's line break. Its tab and trailing spaces are
    // dropped, but the line break stays.
    f.final(QStringLiteral("first line\n"));
    f.hear(QStringLiteral("\t second  "));
    EXPECT_EQ(f.state().fullText(), QStringLiteral("first line\n second"));
    // Empty volatile text leaves only the final text, with its line break.
    f.hear(QString());
    EXPECT_EQ(f.state().fullText(), QStringLiteral("first line\n"));
}

} // namespace
