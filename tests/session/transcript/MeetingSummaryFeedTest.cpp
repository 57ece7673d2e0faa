// The hand-over of translated chunks to the meeting summary while a session
// runs, with a fake coordinator: nothing before the session is worth saving,
// each eligible chunk once and in order after the begin, retractions in the
// same chain, ticks at most every 5 s; and the retries of a saved record.
#include "session/transcript/MeetingSummaryFeed.h"

#include "RecordSession.h"

#include <QRegularExpression>
#include <QTest>

namespace {

QString idOf(const QUuid& id)
{
    // The lowercase, brace-free form matches how the fake coordinator prints chunk ids in its
    // recorded calls.
    return id.toString(QUuid::WithoutBraces).toLower();
}

// Every test here uses RecordSession(true); the retry table below treats that default as allowed
// to retry when idle.
struct FeedSession : RecordSession {
    FeedSession()
        : RecordSession(true)
    {
    }
    // The generation is returned as signed because the expected call strings and coordinator
    // states use qint64.
    qint64 gen() { return qint64(runtime().sessionGen.current()); }
    QStringList callsStarting(const QString& prefix)
    {
        // The prefix is anchored at the start of each call string, so "accept " picks out only
        // accept calls, whatever their text holds.
        return summaries().calls.filter(QRegularExpression(QStringLiteral("^") + prefix));
    }
};

TEST(MeetingSummaryFeedTest, HandsEachEligibleChunkOverOnceInOrderAfterTheBegin)
{
    FeedSession r;
    r.start();
    const QUuid a = r.say("Alpha.");
    const QUuid b = r.say("Beta.");
    const QUuid draft = r.say("Draft.");
    const QUuid notFinal = r.say("Not final.");
    // A chunk whose source is not final is held back even once it is translated.
    r.state().updateChunk(r.state().chunkIndex(notFinal), [](CaptionChunk& c) { c.sourceFinal = false; });
    // The padded translation is handed over trimmed, as the expected "accept" line shows.
    r.translate(a, "  甲。 ");
    r.translate(b, "乙。");
    r.translate(draft, "草稿。");
    // A draft chunk is held back as well, so only a and b go out.
    r.state().updateChunk(r.state().chunkIndex(draft), [](CaptionChunk& c) { c.isDraft = true; });
    r.translate(notFinal, "未完。");
    r.run(20);
    // After 20 s nothing is handed over; the gate opens between 20 and 31 s, at about 30 s as the
    // tick test shows.
    EXPECT_TRUE(r.summaries().calls.isEmpty()) << "not worth saving yet: no summary exists";

    r.run(11); // 31 s
    const QString path = r.state().transcriptPath();
    ASSERT_FALSE(path.isEmpty()) << "the hand-over fixes the transcript's name";
    const qint64 g = r.gen();
    // begin carries the generation, the record id and the transcript path; each accept carries the
    // generation, the chunk id, the chunk's offset in whole seconds and the trimmed text.
    const QStringList expected{
        QStringLiteral("begin %1 %2 %3").arg(g).arg(*r.state().meetingSummaryRecordID(), path),
        QStringLiteral("accept %1 %2 0 甲。").arg(g).arg(idOf(a)),
        QStringLiteral("accept %1 %2 0 乙。").arg(g).arg(idOf(b)),
    };
    EXPECT_EQ(r.summaries().calls.mid(0, 3), expected);

    // Later calls hand over only new chunks; the marker never goes.
    r.state().appendChunk(CaptionChunk::marker("已暂停 1 分钟", r.clock().now(), r.clock().uptime()));
    const QUuid c = r.say("Gamma.");
    r.translate(c, "丙。");
    r.run(1);
    const QStringList accepts = r.callsStarting("accept ");
    ASSERT_EQ(accepts.size(), 3);
    // Gamma was said 31 s in, so its offset reads 31, while a and b, said at once, read 0.
    EXPECT_EQ(accepts.last(), QStringLiteral("accept %1 %2 31 丙。").arg(g).arg(idOf(c)));
}

TEST(MeetingSummaryFeedTest, TicksAtMostEveryFiveSecondsAfterTheHandOvers)
{
    FeedSession r;
    r.start();
    for (const char* text : {"a", "b", "c"})
        r.translate(r.say(text), "译");
    // The chunk timer calls the hand-over every 0.2 s: note when ticks go out.
    QList<double> tickedAt;
    // The loop mirrors the 0.2 s chunk timer and notes the time whenever a new tick call shows up.
    for (double t = 0.2; t < 52; t += 0.2) {
        r.run(0.2);
        if (r.callsStarting("tick ").size() > tickedAt.size())
            tickedAt.append(t);
    }
    // Ticks land at about 30, 35, 40, 45 and 50 s, which makes five before the loop stops at 52 s.
    ASSERT_EQ(tickedAt.size(), 5) << r.summaries().calls.join('\n').toStdString();
    EXPECT_NEAR(tickedAt.first(), 30.0, 0.21) << "the first call that passes the gate ticks";
    for (qsizetype i = 1; i < tickedAt.size(); ++i)
        EXPECT_NEAR(tickedAt[i] - tickedAt[i - 1], 5.0, 0.21);
    // The first tick comes after the last accept, so the coordinator has every handed-over segment
    // when it ticks.
    EXPECT_GT(r.summaries().calls.indexOf(QRegularExpression("^tick .*")),
              r.summaries().calls.lastIndexOf(QRegularExpression("^accept .*")))
        << "a tick sees the segments handed over before it";
}

TEST(MeetingSummaryFeedTest, WithdrawnChunksAreRetractedInTheSameChain)
{
    FeedSession r;
    r.start();
    const QUuid a = r.say("a");
    r.say("b");
    r.say("c");
    r.translate(a, "甲");
    r.run(31);
    ASSERT_EQ(r.callsStarting("accept ").size(), 1);
    // A retraction goes out under the current generation, and the buffer also stops counting the
    // chunk as emitted.
    r.state().core().summaryFeed().retract({a});
    EXPECT_EQ(r.summaries().calls.last(), QStringLiteral("retract %1 %2").arg(r.gen()).arg(idOf(a)));
    EXPECT_FALSE(r.runtime().meetingSummaryBuffer->emittedIDs.contains(idOf(a)));
}

MeetingSummaryDocument savedDocument(MeetingSummaryStatus status)
{
    MeetingSummaryDocument document;
    // Each call gives a fresh record id, so documents never share a record.
    document.recordID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    document.status = status;
    document.updatedAt = QDateTime(QDate(2026, 1, 5), QTime(10, 0), Qt::UTC);
    document.sourceIndex.insert("b", SummarySourceSegment{"b", 60, "乙"});
    document.sourceIndex.insert("a", SummarySourceSegment{"a", 60, "甲"});
    // The segments are inserted out of order; a retry hands them over sorted by offset and then by
    // id, giving c (5), a (60), b (60).
    document.sourceIndex.insert("c", SummarySourceSegment{"c", 5, "丙"});
    return document;
}

TEST(MeetingSummaryFeedTest, RetryPermission)
{
    const struct Case {
        const char* what;
        std::function<void(FeedSession&, const QString& record)> arrange;
        bool allowed;
    } cases[] = {
        {"idle with consent", [](FeedSession&, const QString&) {}, true},
        {"consent undecided",
         [](FeedSession& r, const QString&) { r.state().setSummaryConsent(MeetingSummaryConsent::undecided); }, false},
        {"summaries off", [](FeedSession& r, const QString&) { r.state().setMeetingSummariesEnabled(false); }, false},
        {"busy", [](FeedSession& r, const QString& id) { r.state().setBusySummaryRecordIDs({id}); }, false},
        {"still worked on",
         [](FeedSession& r, const QString& id) {
             MeetingSummaryCoordinatorSnapshot snapshot;
             snapshot.workingRecordIDs = {id};
             r.state().setMeetingSummarySnapshot(snapshot);
         },
         false},
        {"captions running", [](FeedSession& r, const QString&) { r.state().setRunning(true); }, false},
        {"captions starting", [](FeedSession& r, const QString&) { r.state().setStarting(true); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh session, so no arrangement carries into the next.
        FeedSession r;
        const QString record = "rec-1";
        c.arrange(r, record);
        EXPECT_EQ(r.state().canRetryMeetingSummary(record), c.allowed);
    }
    FeedSession r;
    // With no record id, or an empty one, a retry is never allowed.
    EXPECT_FALSE(r.state().canRetryMeetingSummary(std::nullopt));
    EXPECT_FALSE(r.state().canRetryMeetingSummary(QString()));
}

TEST(MeetingSummaryFeedTest, ASavedRecordIsRebuiltUnderAGenerationAboveEverySession)
{
    FeedSession r;
    r.start();
    r.stop();
    // Waiting for the session's own final pass keeps its calls from mixing with the retry's, which
    // the clear below relies on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryFinalizationTask.isRunning(); }));
    r.summaries().calls.clear();
    const quint64 sessionGen = r.runtime().sessionGen.current();

    const MeetingSummaryDocument finished = savedDocument(MeetingSummaryStatus::finished);
    r.state().retryMeetingSummary(finished, "/records/a.md");
    // A finished summary makes no call to the coordinator.
    EXPECT_TRUE(r.summaries().calls.isEmpty()) << "a finished summary is not retried";

    const MeetingSummaryDocument failed = savedDocument(MeetingSummaryStatus::interrupted);
    // hold keeps the fake coordinator's final pass pending, so the busy state can be seen while
    // the retry runs.
    r.summaries().hold = true;
    const int revision = r.state().summaryDiskRevision();
    r.state().retryMeetingSummary(failed, "/records/a.md");
    // The retry runs under a generation one above the session that just ended.
    const qint64 g = qint64(sessionGen + 1);
    // The retry replays the whole record under that generation: begin, the saved segments in
    // sorted order, then finalize.
    EXPECT_EQ(r.summaries().calls,
              QStringList({QStringLiteral("begin %1 %2 /records/a.md").arg(g).arg(failed.recordID),
                           QStringLiteral("accept %1 c 5 丙").arg(g), QStringLiteral("accept %1 a 60 甲").arg(g),
                           QStringLiteral("accept %1 b 60 乙").arg(g),
                           QStringLiteral("finalize %1 0 /records/a.md").arg(g)}));
    EXPECT_TRUE(r.state().busySummaryRecordIDs().contains(failed.recordID));
    EXPECT_EQ(r.runtime().meetingSummaryRetryGeneration, quint64(g));

    // A second retry of the busy record is ignored.
    r.state().retryMeetingSummary(failed, "/records/a.md");
    // Still five calls: a retry of a record that is already busy is dropped without calling the
    // coordinator.
    EXPECT_EQ(r.summaries().calls.size(), 5);

    r.summaries().release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryRetryTask.isRunning(); }));
    EXPECT_FALSE(r.state().busySummaryRecordIDs().contains(failed.recordID));
    // Once the retry task ends, the record is no longer busy and the disk revision has gone up by
    // exactly one.
    EXPECT_EQ(r.state().summaryDiskRevision(), revision + 1);

    // The next session's generation is above the retry's.
    r.start();
    // A session started after a retry takes a generation above the retry's, so their reports
    // cannot be mixed up.
    EXPECT_GT(r.runtime().sessionGen.current(), quint64(g));
}

TEST(MeetingSummaryFeedTest, AFailedSummaryOfTheStoppedSessionIsFinishedInPlace)
{
    FeedSession r;
    r.start();
    const quint64 g = r.runtime().sessionGen.current();
    r.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryFinalizationTask.isRunning(); }));
    MeetingSummaryDocument document = savedDocument(MeetingSummaryStatus::failed);
    // This document belongs to the stopped session's own record, which is what lets it be finished
    // in place.
    document.recordID = *r.state().meetingSummaryRecordID();
    MeetingSummaryCoordinatorSnapshot snapshot;
    snapshot.state = CoordinatorState::failed(qint64(g), "network");
    snapshot.document = document;
    r.summaries().report(snapshot);
    ASSERT_EQ(r.state().meetingSummarySnapshot(), snapshot);

    r.summaries().calls.clear();
    r.state().retryMeetingSummary(document, "/records/b.md");
    // Instead of rebuilding the record, a single retryFinal goes out under the session's
    // generation with the new path, and the record is not marked busy.
    EXPECT_EQ(r.summaries().calls, QStringList{QStringLiteral("retryFinal %1 /records/b.md").arg(g)});
    EXPECT_FALSE(r.state().busySummaryRecordIDs().contains(document.recordID));
}

TEST(MeetingSummaryFeedTest, ARetryThatASessionOvertakesLeavesTheSessionsSummaryAlone)
{
    FeedSession r;
    const MeetingSummaryDocument failed = savedDocument(MeetingSummaryStatus::failed);
    r.summaries().hold = true;
    // The retry starts on an idle session, and its final pass is held so a session can start while
    // it runs.
    r.state().retryMeetingSummary(failed, "/records/a.md");
    const quint64 retryGen = r.runtime().meetingSummaryRetryGeneration;
    ASSERT_EQ(r.summaries().heldCount(), 1);

    r.start(); // the user starts captions while the retry's final pass runs
    const quint64 sessionGen = r.runtime().sessionGen.current();
    EXPECT_GT(sessionGen, retryGen);
    const QString sessionRecord = *r.state().meetingSummaryRecordID();
    // A report of the retry's generation is not the session's summary.
    MeetingSummaryCoordinatorSnapshot retryReport;
    retryReport.state = CoordinatorState::finalizing(qint64(retryGen));
    const int revision = r.state().summaryDiskRevision();
    // A report from the retry's generation is not stored as the session's snapshot, but it still
    // raises the disk revision by one.
    r.summaries().report(retryReport);
    EXPECT_FALSE(r.state().meetingSummarySnapshot());
    EXPECT_EQ(r.state().summaryDiskRevision(), revision + 1);

    r.summaries().release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryRetryTask.isRunning(); }));
    // After the retry ends, the active summary generation and record id are still the session's.
    EXPECT_EQ(r.runtime().meetingSummaryGeneration, sessionGen);
    EXPECT_EQ(r.state().meetingSummaryRecordID(), sessionRecord);
    EXPECT_FALSE(r.state().busySummaryRecordIDs().contains(failed.recordID));
}

} // namespace
