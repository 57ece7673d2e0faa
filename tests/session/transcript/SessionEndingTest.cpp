// The end of a session's record with a fake summary coordinator: the final
// transcript first, the summary only after it was written, the stop's status
// from the write, the remaining segments, and the wait before quitting.
#include "session/transcript/SessionEnding.h"

#include "platform/SettingsStore.h"
#include "session/preferences/TranscriptFolder.h"
#include "shell/CaptionQuitSession.h"
#include "support/StartedTask.h"

#include "RecordSession.h"

#include <QFileInfo>
#include <QTest>

namespace {

// A session with summaries on and three translated chunks, 31 s long.
struct EndingSession : RecordSession {
    EndingSession()
        : RecordSession(true)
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
    }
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
