// One chunk-timer tick's text work: reconcile the source ledger with the running
// text, mark finalized spans, update the pending-text clock with the uncut tail
// and ask the cut rules for the next chunk. The uncut tail is 2,000 characters;
// the already-cut, committed front varies (argument 2). The tick's cost must not
// depend on that front.
//
// Argument 1 selects the script: 0 Latin, 1 Chinese.
//
// BM_SessionTick measures the same on a live session object.
#include "pipeline/text/ChunkTuning.h"
#include "pipeline/text/GraphemeText.h"
#include "pipeline/text/PendingTextClock.h"
#include "pipeline/text/TranslationSourceLedger.h"
#include "foundation/L10n.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonObject>

#include <QUuid>

namespace {

// `chars` characters of running speech, with or without sentence marks.
QString speech(bool chinese, qsizetype chars, bool punctuated)
{
    const QString latin = punctuated ? QStringLiteral("the team reviewed the plan for next quarter. ")
                                     : QStringLiteral("and then we went through all of the remaining items ");
    const QString cjk = punctuated ? QStringLiteral("我们今天讨论了项目的进度和下一步的安排。")
                                   : QStringLiteral("然后我们把剩下的议程一项一项地过了一遍");
    const QString& unit = chinese ? cjk : latin;
    QString out;
    out.reserve(chars + unit.size());
    while (out.size() < chars)
        out += unit;
    out.truncate(chars); // both units are one UTF-16 unit per character
    return out;
}

struct TickFixture {
    GraphemeText variants[2]; // the volatile tail's last word flips between two hypotheses
    TranslationSourceLedger ledger;
    PendingTextClock clock;
    qsizetype committed = 0;
    ChunkTuning tuning = ChunkTuning::mediumChunks();

    TickFixture(bool chinese, qsizetype committedChars)
    {
        const QString front = committedChars > 0 ? speech(chinese, committedChars - 1, true) + QChar(u' ') : QString();
        const QString tail = speech(chinese, 1998, false);
        variants[0] = GraphemeText(front + tail + (chinese ? QStringLiteral("了吧") : QStringLiteral("ok")));
        variants[1] = GraphemeText(front + tail + (chinese ? QStringLiteral("对吗") : QStringLiteral("so")));
        committed = GraphemeText(front).size();

        // Every committed character has been cut into chunks of about 60 characters.
        ledger.source = variants[0];
        for (qsizetype lower = 0; lower < committed; lower += 60)
            ledger.spans.push_back({QUuid::createUuid(), lower, std::min<qsizetype>(lower + 60, committed)});
        ledger.finalizedIDs(committed);
        clock.update(variants[0].slice(committed), 0.0);
    }
};

void BM_ChunkTick(benchmark::State& state)
{
    TickFixture f(state.range(0) == 1, state.range(1));
    double now = 1.0;
    int flip = 1;
    for (auto _ : state) {
        const GraphemeText& text = f.variants[flip];
        flip ^= 1;
        now += 0.2;

        auto reconciliation = f.ledger.reconcile(text);
        auto finalized = f.ledger.finalizedIDs(f.committed);
        f.clock.update(text.slice(f.committed), now);
        const double age = now - f.clock.firstNonWhitespaceSeen().value_or(now);
        const double stable = now - f.clock.changedAt.value_or(now);
        const qsizetype cut = translationCutoff(text, f.committed, f.tuning, age, stable, false);

        benchmark::DoNotOptimize(reconciliation);
        benchmark::DoNotOptimize(finalized);
        benchmark::DoNotOptimize(cut);
    }
    state.counters["running_chars"] = double(f.variants[0].size());
}
BENCHMARK(BM_ChunkTick)
    ->ArgNames({"chinese", "committed"})
    ->ArgsProduct({{0, 1}, {0, 10000, 100000}})
    ->Unit(benchmark::kMicrosecond);

// For comparison: segmenting the whole running text into characters, which
// grows with the committed front.
void BM_SegmentRunningText(benchmark::State& state)
{
    const bool chinese = state.range(0) == 1;
    const QString text = speech(chinese, state.range(1), true) + speech(chinese, 2000, false);
    for (auto _ : state) {
        GraphemeText g(text);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_SegmentRunningText)
    ->ArgNames({"chinese", "committed"})
    ->ArgsProduct({{0, 1}, {0, 10000, 100000}})
    ->Unit(benchmark::kMicrosecond);

// One volatile transcription event: the running text is the committed front,
// a space and a volatile hypothesis of 200 characters that the transcriber
// revises, in its last word or (argument 3) as a whole. The source ledger and
// the pending clock hold the previous revision while the next one is made, as
// in a session.
struct VolatileFixture {
    QString front;   // the committed text and its separating space
    QString tails[2]; // two hypotheses
    GraphemeText running;
    qsizetype frontChars = 0;

    VolatileFixture(bool chinese, qsizetype committedChars, bool whole)
    {
        front = committedChars > 0 ? speech(chinese, committedChars, true) + QChar(u' ') : QString();
        tails[0] = speech(chinese, 198, false) + (chinese ? QStringLiteral("了吧") : QStringLiteral("ok"));
        tails[1] = speech(chinese, 198, whole) + (chinese ? QStringLiteral("对吗") : QStringLiteral("so"));
        running = GraphemeText(front + tails[0]);
        frontChars = GraphemeText(front).size();
    }
};

// Through withTail(): only the revised tail is segmented and written.
void BM_VolatileUpdate(benchmark::State& state)
{
    VolatileFixture f(state.range(0) == 1, state.range(1), state.range(2) == 1);
    GraphemeText pending = f.running.slice(f.frontChars); // the clock's copy
    int flip = 1;
    for (auto _ : state) {
        f.running = f.running.withTail(f.front.size(), f.tails[flip]);
        pending = f.running.slice(f.frontChars);
        flip ^= 1;
        benchmark::DoNotOptimize(pending);
    }
    state.counters["running_chars"] = double(f.running.size());
}
BENCHMARK(BM_VolatileUpdate)
    ->ArgNames({"chinese", "committed", "whole"})
    ->ArgsProduct({{0, 1}, {0, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The same event with the running text joined and segmented from scratch.
void BM_VolatileUpdateFromScratch(benchmark::State& state)
{
    VolatileFixture f(state.range(0) == 1, state.range(1), true);
    int flip = 1;
    for (auto _ : state) {
        f.running = GraphemeText(f.front + f.tails[flip]);
        flip ^= 1;
        benchmark::DoNotOptimize(f.running);
    }
    state.counters["running_chars"] = double(f.running.size());
}
BENCHMARK(BM_VolatileUpdateFromScratch)
    ->ArgNames({"chinese", "committed"})
    ->ArgsProduct({{0, 1}, {0, 10000, 100000}})
    ->Unit(benchmark::kMicrosecond);

// A whole tick of a live session: a volatile event (the running text's tail
// revised early enough to break the chunk cut from it, whose request is
// cancelled) and the chunk timer's step (reconcile, retry pass, one cut,
// its ledger span and translation request). The session has already cut and
// translated `committed` characters (argument 1) into chunks of about 60.
void BM_SessionTick(benchmark::State& state)
{
    ScriptedSession session(QJsonObject{
        {QStringLiteral("preferences"), QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")}}},
        {QStringLiteral("signedIn"), true}});
    CaptionState& s = session.state();
    if (!s.start()) {
        state.SkipWithError("the session did not start");
        return;
    }
    QCoreApplication::processEvents();

    const qsizetype committed = state.range(0);
    const QString front = committed > 0 ? speech(false, committed, true).trimmed() : QString();
    s.setCommittedEn(front);
    s.refreshPending();
    const qsizetype frontChars = GraphemeText(front).size();
    for (qsizetype lower = 0; lower < frontChars; lower += 60) {
        CaptionChunk chunk;
        chunk.en = front.mid(lower, 60);
        chunk.zh = QStringLiteral("译文");
        chunk.translationComplete = true;
        chunk.sourceFinal = true;
        chunk.createdAt = session.clock().now();
        s.appendChunk(chunk);
        s.sourceLedger().spans.push_back({chunk.id, lower, std::min<qsizetype>(lower + 60, frontChars)});
    }
    s.setDoneChars(int(frontChars));
    s.refreshPending();

    const QString tails[2] = {QStringLiteral("we should move the launch to march. and then"),
                              QStringLiteral("we could move the launch to march. and then")};
    int flip = 0;
    FakeChunkTranslator& translator = session.translator();
    for (auto _ : state) {
        s.setVolatileEn(tails[flip]);
        s.refreshPending();
        s.tickChunks();
        flip ^= 1;
        translator.requests.clear();
        translator.cancelled.clear();
    }
    state.counters["chunks"] = double(s.chunks().size());
    state.counters["in_flight"] = double(s.inflight());
}
BENCHMARK(BM_SessionTick)->ArgNames({"committed"})->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv); // the session object posts results as events
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
