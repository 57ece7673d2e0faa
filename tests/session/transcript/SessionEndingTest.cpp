// The end of a session's record with a fake summary coordinator: the final
// transcript first, the summary only after it was written, the stop's status
// from the write, the remaining segments, what the stop still translates and
// what the engine's last words withdraw, and the wait before quitting.
#include "session/transcript/SessionEnding.h"

#include "foundation/Log.h"
#include "pipeline/speech/TranscriptEvent.h"
#include "platform/SettingsStore.h"
#include "session/preferences/TranscriptFolder.h"
#include "shell/CaptionQuitSession.h"
#include "support/LogCapture.h"
#include "support/StartedTask.h"
#include "support/TempHome.h"

#include "RecordSession.h"

#include <QFileInfo>
#include <QTest>

namespace {

// A session with summaries on and three translated chunks, 31 s long.
struct EndingSession : RecordSession {
    explicit EndingSession(const QString& folder = QString())
        : RecordSession(true, {}, folder)
    {
    }
    QList<QUuid> ids;
    void speakAndTranslate()
    {
        start();
        for (const char* text : {"Hello all.", "Numbers first.", "Thanks."}) {
            ids.append(say(text));
            run(1);
        }
        run(28);
        translate(ids[0], "大家好。");
        translate(ids[1], "先看数字。");
    }
    QString record() { return *session.state().meetingSummaryRecordID(); }
};

TEST(SessionEndingTest, TheSummaryIsFinalisedOnlyAfterTheFinalTranscriptIsOnDisk)
{
    EndingSession r;
    r.speakAndTranslate();
    const QString record = r.record();
    const quint64 generation = r.runtime().sessionGen.current();
    QString onDisk;
    r.summaries().onFinalize = [&](const QString& path) { onDisk = r.read(path); };
    const int revision = r.state().summaryDiskRevision();
    r.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryFinalizationTask.isRunning(); }));

    ASSERT_EQ(r.files().size(), 1);
    const QString path = QDir(r.dir.path()).filePath(r.files().first());
    EXPECT_EQ(r.state().status(), QStringLiteral("已停止 · 记录已存 %1").arg(r.files().first()));
    // The whole final text was there when finalize began, the last chunk's
    // source among the leftovers.
    EXPECT_EQ(onDisk, r.read(path));
    EXPECT_TRUE(onDisk.contains("Thanks."));
    const QStringList& calls = r.summaries().calls;
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.filter("begin ").size(), 1);
    EXPECT_TRUE(calls.indexOf(QRegularExpression("^begin .*")) < calls.indexOf(QRegularExpression("^finalize .*")));
    EXPECT_EQ(calls.last(), QStringLiteral("finalize %1 1 %2").arg(generation).arg(path));
    // Handed over while running: the two translations; at stop: only the rest.
    QStringList running;
    for (const SummarySourceSegment& s : r.summaries().accepted)
        running.append(s.text);
    EXPECT_EQ(running, QStringList({"大家好。", "先看数字。"}));
    ASSERT_EQ(r.summaries().finalized.size(), 1);
    EXPECT_EQ(r.summaries().finalized.first().text, "Thanks.");
    EXPECT_EQ(r.summaries().finalized.first().startSeconds, 2);
    EXPECT_FALSE(r.state().busySummaryRecordIDs().contains(record));
    EXPECT_EQ(r.state().summaryDiskRevision(), revision + 1);
    EXPECT_FALSE(r.runtime().finalTranscriptTask.isRunning());
}

TEST(SessionEndingTest, AFailedFinalWriteSaysSoAndFinalisesNoSummary)
{
    EndingSession r;
    r.speakAndTranslate();
    // The records folder cannot be made: a file stands where it should be.
    const QString blocked = QDir(r.dir.path()).filePath("blocked");
    QFile(blocked).open(QIODevice::WriteOnly);
    r.state().settings().setValue("transcriptDir", blocked + "/records");
    // Nor can it go to the default or the unsaved folder: files stand there too.
    for (const QString& folder : {TranscriptFolder::defaultPath(), TranscriptFolder::unsavedPath()}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
        ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly)) << folder.toStdString();
    }
    r.state().setTranscriptPath({}); // the name is fixed at the final save
    const int revision = r.state().summaryDiskRevision();
    r.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryFinalizationTask.isRunning(); }));

    EXPECT_TRUE(r.state().status().startsWith("已停止 · 记录保存失败: ")) << r.state().status().toStdString();
    EXPECT_TRUE(r.summaries().calls.filter("finalize").isEmpty());
    EXPECT_TRUE(r.state().busySummaryRecordIDs().isEmpty());
    EXPECT_EQ(r.state().summaryDiskRevision(), revision + 1);
    for (const QString& folder : {TranscriptFolder::defaultPath(), TranscriptFolder::unsavedPath()})
        QFile::remove(folder);
}

TEST(SessionEndingTest, AStopWhileStartingOrTooShortWritesNothingAndKeepsTheReason)
{
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started);
        LogCapture log(lcTranscribe().categoryName());
        EndingSession r;
        if (started) {
            r.start();
            r.say("Only one chunk.");
            r.run(40);
        } else {
            r.session.transcriber().waitClock = &r.clock();
            r.session.transcriber().startWait = std::chrono::seconds(5);
            ASSERT_TRUE(r.state().start());
            ASSERT_TRUE(r.state().starting());
        }
        const int revision = r.state().summaryDiskRevision();
        r.stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryFinalizationTask.isRunning(); }));
        EXPECT_EQ(r.state().status(), "已停止");
        EXPECT_TRUE(r.files().isEmpty());
        EXPECT_TRUE(r.summaries().calls.filter("finalize").isEmpty());
        EXPECT_EQ(r.state().summaryDiskRevision(), revision + 1);
        // Writing nothing is said, with the reason.
        EXPECT_EQ(log.lines().filter("final record not written: ").join(u'|'),
                  started ? "final record not written: too short to keep (1 of 3 spoken paragraphs, 40 of 30 s)"
                          : "final record not written: nothing was captioned");
    }
}

TEST(SessionEndingTest, ASessionOnceWorthKeepingKeepsItsRecordAfterItsLastWordsWithdrawRows)
{
    struct Case {
        const char* lastWords;
        qsizetype spokenLeft;
        QStringList inRecord;
        QStringList notInRecord;
    };
    const Case cases[] = {
        // One spoken row is left, short of the three a new record needs: the
        // record holds it alone.
        {"Good morning everyone.", 1, {"Good morning everyone."}, {"Let us review the plan.", "Thanks all.", "译文1"}},
        // Nothing spoken is left: the record saved on the way stays as it was.
        {"", 0, {"Good morning everyone.", "Let us review the plan.", "Thanks all."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastWords);
        LogCapture log(lcTranscribe().categoryName());
        EndingSession r;
        r.start();
        FakeTranscriber& engine = r.session.transcriber();
        // Three sentences of one hypothesis, each cut as it comes.
        QString heard;
        for (const char* sentence : {"Good morning everyone.", " Let us review the plan.", " Thanks all."}) {
            heard += QString::fromUtf8(sentence);
            engine.deliver(TranscriptEvent::makeVolatile(heard));
            r.run(1);
        }
        r.run(28);
        ASSERT_EQ(r.session.translator().requests.size(), 3);
        for (qsizetype i = 0; i < 3; ++i)
            r.session.translator().finish(i, QStringLiteral("译文%1").arg(i));
        RecordSession::settle();
        // The translations were saved on the way: the session was worth keeping.
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 1; }));
        const QString saved = r.transcript();
        ASSERT_TRUE(saved.contains("Thanks all."));

        engine.lastEvents = {TranscriptEvent::makeFinalized(QString::fromUtf8(c.lastWords))};
        r.stop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryFinalizationTask.isRunning(); }));

        EXPECT_EQ(SessionEnding::candidates(r.state().chunks()).size(), c.spokenLeft);
        ASSERT_EQ(r.files().size(), 1);
        EXPECT_EQ(r.state().status(), QStringLiteral("已停止 · 记录已存 %1").arg(r.files().first()));
        const QString text = r.transcript();
        for (const QString& kept : c.inRecord)
            EXPECT_TRUE(text.contains(kept)) << kept.toStdString() << " is not in\n" << text.toStdString();
        for (const QString& withdrawn : c.notInRecord)
            EXPECT_FALSE(text.contains(withdrawn)) << withdrawn.toStdString() << " is still in\n" << text.toStdString();
        if (c.spokenLeft == 0) {
            EXPECT_EQ(text, saved);
            EXPECT_EQ(log.lines().filter("final record not written: ").join(u'|'),
                      "final record not written: nothing spoken is left; the record saved before stays");
        }
        EXPECT_EQ(r.summaries().calls.filter("finalize").size(), 1);
    }
}

TEST(SessionEndingTest, ClosingTranslationsOnlyFillTheirRowsForTheFinalRecordAndSummary)
{
    TempHome home; // the final record goes to its default records folder
    QTemporaryDir scratch;
    const QString folder = QDir(scratch.path()).filePath("records");
    EndingSession r(folder);
    r.speakAndTranslate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 1; }));
    // The last row's translation is streaming when the stop comes, more than
    // 10 s after the last save (a save of a running session would write at once).
    const qsizetype streaming = r.session.translator().requests.size();
    r.state().requestTranslation(r.ids[2], "Thanks.");
    r.session.translator().stream(streaming, {QStringLiteral("谢")});
    RecordSession::settle();
    r.run(11); // the trailing save of the second translation
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 2; }));
    r.run(11);
    // From now on the records folder cannot be written: a file stands there.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly));
    const QList<SummarySourceSegment> accepted = r.summaries().accepted;
    const QStringList callsBefore = r.summaries().calls;

    r.stop();
    const qsizetype closing = r.session.translator().requests.size() - 1;
    ASSERT_EQ(closing, streaming + 1) << "the streaming row goes out once more";
    r.session.translator().finish(closing, QStringLiteral("谢谢。"));
    RecordSession::settle();
    r.run(0.2); // the final save looks again
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.runtime().meetingSummaryFinalizationTask.isRunning(); }));
    r.run(25);

    EXPECT_EQ(r.state().chunks().at(2).zh, QStringLiteral("谢谢。"));
    EXPECT_TRUE(r.state().chunks().at(2).translationComplete);
    // No save of a running session: no "saving is retried" banner after the stop.
    EXPECT_EQ(r.state().errorBanner(), std::nullopt);
    // The final record has it, where the status says.
    const QString status = r.state().status();
    ASSERT_TRUE(status.startsWith(QStringLiteral("已停止 · 记录文件夹无法写入，记录已存到 "))) << status.toStdString();
    EXPECT_TRUE(r.read(r.state().transcriptPath()).contains(QStringLiteral("\n谢谢。\n")));
    // Nothing more went to the summary as if the session ran; its final
    // segments count the row once, with the closing translation.
    EXPECT_EQ(r.summaries().accepted, accepted);
    const QStringList after = r.summaries().calls.mid(callsBefore.size());
    EXPECT_TRUE(after.filter(QRegularExpression("^(accept|tick) ")).isEmpty()) << after.join(u'|').toStdString();
    ASSERT_EQ(r.summaries().finalized.size(), 1);
    EXPECT_EQ(r.summaries().finalized.first().text, QStringLiteral("谢谢。"));
}

TEST(SessionEndingTest, StopTimeCandidatesPreferFinishedTranslations)
{
    const auto chunk = [](const QString& en, const QString& zh, bool complete, bool draft = false) {
        CaptionChunk c;
        c.en = en;
        c.zh = zh;
        c.translationComplete = complete;
        c.isDraft = draft;
        return c;
    };
    const QList<CaptionChunk> chunks{
        chunk("done", "完成", true),
        chunk("streaming", "进行", false),
        chunk("draft", "草稿", true, true),
        chunk("empty", "", true),
        chunk("failed", "\u26A0 失败", true),
        CaptionChunk::marker("已暂停 1 分钟", {}, 0),
        chunk("...", "……", true),
    };
    QStringList got;
    for (const MeetingSummaryCandidate& c : SessionEnding::candidates(chunks))
        got.append(c.fallbackText + "=" + c.preferredText.value_or("-"));
    EXPECT_EQ(got, QStringList({"done=完成", "streaming=-", "draft=-", "empty=-", "failed=-"}));
}

TEST(SessionEndingTest, QuittingWaitsForThePendingSummaryFinalisation)
{
    EndingSession r;
    r.speakAndTranslate();
    r.summaries().hold = true;
    CaptionQuitSession quit(r.state());
    EXPECT_TRUE(quit.active());
    quit.stop();
    StartedTask waiting(quit.pendingWorkFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.summaries().heldCount() == 1; }));
    EXPECT_TRUE(quit.hasPendingWork());
    for (int i = 0; i < 10; ++i)
        RecordSession::settle();
    EXPECT_FALSE(waiting.done());
    EXPECT_EQ(r.files().size(), 1) << "the transcript is written before the summary";

    r.summaries().release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.done(); }));
    EXPECT_FALSE(quit.hasPendingWork());
    // With nothing pending the wait ends at once.
    StartedTask again(r.state().waitForPendingMeetingFinalization());
    EXPECT_TRUE(again.done());
}

} // namespace
