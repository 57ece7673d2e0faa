// What a transcript revision does to rows already cut and translated, what the
// end of a session still translates for the record, and the rows' stamps:
// over a scripted engine and a fake translator on FakeClock.
#include "session/chunks/FlowSession.h"

#include "foundation/L10n.h"
#include "session/chunks/ClosingTranslations.h"
#include "session/lifecycle/SessionCore.h"

namespace {

// A passage heard as one growing hypothesis, cut by the forced steps into
// three rows, each translated.
const QString kHeard = QStringLiteral(
    "good morning everyone and thank you for joining the meeting today we will review the budget for the next "
    "quarter our sales grew by ten percent compared with last year the new office will open");

void cutAndTranslate(FlowSession& f, const QString& heard)
{
    // Word by word, as a recogniser reports it.
    const QStringList words = heard.split(u' ');
    for (qsizetype n = 1; n <= words.size(); ++n) {
        f.hear(words.first(n).join(u' '));
        f.run(0.2);
    }
    // Answers of requests answered before change nothing.
    for (qsizetype i = 0; i < f.translator().requests.size(); ++i)
        f.answer(i, QStringLiteral("译文%1").arg(i));
}

QStringList requestTexts(FlowSession& f)
{
    QStringList out;
    for (const auto& request : f.translator().requests)
        out << request.chunk;
    return out;
}

TEST(RevisionFlow, ARevisionFarBackKeepsTheRowsThatReadTheSame)
{
    struct Row {
        const char* name;
        QString revised;        // the next hypothesis
        QList<bool> keptRows;   // per row before: still there, same id and translation
        qsizetype newRequests;  // requests the revision causes
    };
    const std::vector<Row> rows = {
        {"only the case changed", kHeard.toUpper(), {true, true, true}, 0},
        {"a word of the first row changed: that row alone is sent again",
         QString(kHeard).replace(QStringLiteral("thank you"), QStringLiteral("sent you")), {false, true, true}, 1},
        {"the hypothesis grew: only the new words are sent", kHeard + QStringLiteral(" in the spring"), {true, true, true}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FlowSession f;
        f.start();
        cutAndTranslate(f, kHeard);
        const QList<CaptionChunk> before = f.state().chunks();
        ASSERT_GE(before.size(), 3);
        const qsizetype sent = f.translator().requests.size();

        f.hear(row.revised);
        f.run(0.2);

        for (qsizetype i = 0; i < row.keptRows.size(); ++i) {
            SCOPED_TRACE(i);
            const qsizetype at = f.state().chunkIndex(before.at(i).id);
            if (row.keptRows.at(i)) {
                ASSERT_EQ(at, i);
                EXPECT_EQ(f.chunk(at).zh, before.at(i).zh);
                EXPECT_TRUE(f.chunk(at).translationComplete);
            } else if (at >= 0) {
                // Revised in place: new text, translation asked for again.
                EXPECT_NE(f.chunk(at).en, before.at(i).en);
                EXPECT_FALSE(f.chunk(at).translationComplete);
            }
        }
        EXPECT_EQ(f.translator().requests.size(), sent + row.newRequests) << requestTexts(f).join(u'|').toStdString();
        // No text is ever sent twice.
        const QStringList texts = requestTexts(f);
        EXPECT_EQ(QSet<QString>(texts.begin(), texts.end()).size(), texts.size()) << texts.join(u'|').toStdString();
    }
}

TEST(RevisionFlow, RowsAreStampedWhenTheirFirstWordWasHeard)
{
    FlowSession f;
    f.start();
    const QDateTime started = f.clock().now();
    f.run(2);
    f.final(QStringLiteral("ok"));   // heard at 2 s
    f.run(3);                        // cut 2 s later, once stable
    f.hear(QStringLiteral("and then")); // heard at 5 s, still uncut at the stop
    f.run(1);
    ASSERT_EQ(f.sources().size(), 1);
    f.state().stop(L10n::tr(QStringLiteral("已停止")));
    FlowSession::settle();
    ASSERT_EQ(f.sources(), (QStringList{QStringLiteral("ok"), QStringLiteral("and then")}));
    EXPECT_NEAR(started.msecsTo(*f.chunk(0).heardAt), 2000, 2);
    EXPECT_NEAR(started.msecsTo(*f.chunk(1).heardAt), 5000, 2);
}

TEST(RevisionFlow, TheEndOfASessionTranslatesWhatWasShownTranslatedAndNothingElse)
{
    FlowSession f;
    f.start();
    cutAndTranslate(f, kHeard);
    const QList<CaptionChunk> shown = f.state().chunks();
    ASSERT_GE(shown.size(), 3);
    // A row whose translation is streaming when the stop comes.
    f.hear(kHeard + QStringLiteral(" in the spring and we need more people there please send me the report"));
    f.run(0.6);
    const qsizetype streaming = f.translator().requests.size() - 1;
    ASSERT_GT(f.state().chunks().size(), shown.size());
    for (qsizetype i = 0; i < streaming; ++i)
        f.answer(i, QStringLiteral("译文"));
    f.translator().stream(streaming, {QStringLiteral("春天")});
    FlowSession::settle();
    // The drain's last words revise the first row and run on past the stop.
    f.engine().lastEvents = {TranscriptEvent::makeFinalized(
        QString(kHeard).replace(QStringLiteral("thank you"), QStringLiteral("sent you"))
        + QStringLiteral(" in the spring and we need more people there please send me the report before the end"))};
    const qsizetype sentBefore = f.translator().requests.size();
    f.state().stop(L10n::tr(QStringLiteral("已停止")));
    FlowSession::settle();

    // Sent once more: the revised first row and the streaming row; the text
    // never cut before the stop is not.
    QStringList closing;
    for (qsizetype i = sentBefore; i < f.translator().requests.size(); ++i)
        closing << f.translator().requests.at(i).chunk;
    ASSERT_EQ(closing.size(), 2) << closing.join(u'|').toStdString();
    EXPECT_TRUE(closing.at(0).contains(QStringLiteral("sent you"))) << closing.at(0).toStdString();
    EXPECT_EQ(closing.at(1), f.translator().requests.at(streaming).chunk);
    const CaptionChunk tail = f.state().chunks().last();
    EXPECT_TRUE(tail.en.endsWith(QStringLiteral("before the end"))) << tail.en.toStdString();

    // Their answers land although the session stopped.
    for (qsizetype i = sentBefore; i < f.translator().requests.size(); ++i)
        f.answer(i, QStringLiteral("补译"));
    for (const CaptionChunk& chunk : f.state().chunks())
        EXPECT_EQ(chunk.translationComplete, chunk.id != tail.id) << chunk.en.toStdString();
}

QCoro::Task<> awaitSettled(ClosingTranslations& closing, bool& settled)
{
    co_await closing.settled();
    settled = true;
}

// A row whose translation streams when the session stops: it goes out once
// more, and its answer does not come.
void stopWhileATranslationStreams(FlowSession& f)
{
    f.start();
    f.final(QStringLiteral("we will review the budget"));
    f.run(2.4);
    ASSERT_EQ(f.translator().requests.size(), 1);
    f.translator().stream(0, {QStringLiteral("我们")});
    FlowSession::settle();
    f.state().stop(L10n::tr(QStringLiteral("已停止")));
    FlowSession::settle();
    ASSERT_EQ(f.translator().requests.size(), 2);
}

TEST(RevisionFlow, TheFinalSaveWaitsForTheOwedTranslationsAtMostTheLimit)
{
    FlowSession f;
    ASSERT_NO_FATAL_FAILURE(stopWhileATranslationStreams(f));
    ClosingTranslations& closing = f.state().core().chunkFlow().closing();
    bool settled = false;
    QCoro::Task<> wait = awaitSettled(closing, settled);
    FlowSession::settle();
    EXPECT_FALSE(settled);
    f.clock().advance(ClosingTranslations::limit - std::chrono::milliseconds(200));
    FlowSession::settle();
    EXPECT_FALSE(settled);
    f.clock().advance(std::chrono::milliseconds(400));
    FlowSession::settle();
    EXPECT_TRUE(settled);
}

TEST(RevisionFlow, ADeadlineThatComesWhileTheFinalSaveWaitsEndsTheWaitAMarginBeforeIt)
{
    FlowSession f;
    ASSERT_NO_FATAL_FAILURE(stopWhileATranslationStreams(f));
    ClosingTranslations& closing = f.state().core().chunkFlow().closing();
    bool settled = false;
    QCoro::Task<> wait = awaitSettled(closing, settled);
    f.clock().advance(std::chrono::milliseconds(2000));
    FlowSession::settle();
    ASSERT_FALSE(settled);
    // The system shuts down: five seconds left, the save keeps its margin.
    const double deadline = f.clock().uptime() + 5.0;
    closing.finishBy(deadline);
    closing.finishBy(deadline + 30.0); // a later one changes nothing
    f.clock().advance(std::chrono::milliseconds(5000) - ClosingTranslations::saveMargin - std::chrono::milliseconds(200));
    FlowSession::settle();
    EXPECT_FALSE(settled);
    f.clock().advance(std::chrono::milliseconds(400));
    FlowSession::settle();
    EXPECT_TRUE(settled);
}

} // namespace
