// When the running session writes its transcript, on the session's FakeClock:
// the keep-or-drop rule, the 10 s gate with its one trailing save, a save
// after completed translations, stale saves, the fixed name that never
// replaces an existing record, and the file's mode.
#include "session/transcript/TranscriptMarkdown.h"
#include "session/transcript/TranscriptSaver.h"

#include "calendar/CalendarCoordinator.h"
#include "session/transcript/TranscriptNaming.h"
#include "support/RunTask.h"

#include "RecordSession.h"

#include <QFileInfo>
#include <QTest>
#include <sys/stat.h>

namespace {

// Worth saving needs at least three chunks whose source holds a letter or digit of any script, and
// at least 30 s since the start, 30.0 s included.
TEST(TranscriptSaverTest, WorthSavingNeedsThreeSpokenChunksAnd30Seconds)
{
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    const auto spoken = [](const QString& en) {
        CaptionChunk c;
        c.en = en;
        return c;
    };
    // A marker does not count even though its text has letters.
    const CaptionChunk marker = CaptionChunk::marker("已暂停 1 分钟", start, 0);
    const struct Case {
        const char* what;
        QList<CaptionChunk> chunks;
        double seconds;
        bool worth;
    } cases[] = {
        {"two spoken chunks and markers, 5 minutes", {spoken("a"), marker, spoken("b"), marker}, 300, false},
        {"three at 29.9 s", {spoken("a"), spoken("b"), spoken("c")}, 29.9, false},
        {"three at 30.0 s", {spoken("a"), spoken("b"), spoken("c")}, 30.0, true},
        {"punctuation and spaces do not count", {spoken("a"), spoken("b"), spoken("...?! "), spoken("  ")}, 60, false},
        {"digits and any script count", {spoken("42"), spoken("你好"), spoken("٣")}, 60, true},
        {"markers with letters do not count", {spoken("a"), spoken("b"), marker}, 60, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptSaver::worthSaving(c.chunks, start, start.addMSecs(qint64(c.seconds * 1000))), c.worth)
            << c.what;
}

TEST(TranscriptSaverTest, SavesAfter30SecondsThenAtMostEvery10SecondsWithOneTrailingSave)
{
    RecordSession r;
    r.start();
    r.say("First point.");
    r.say("Second point.");
    r.say("Third point.");
    // Three spoken chunks but only 29 s, so a trigger writes nothing.
    r.run(29);
    r.state().scheduleTranscriptSave();
    EXPECT_TRUE(r.files().isEmpty()) << "a session shorter than 30 s leaves no file";

    r.run(1); // 30 s
    r.state().scheduleTranscriptSave();
    // The save completes asynchronously, so the test waits for the disk revision, which counts
    // completed writes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 1; }));
    ASSERT_EQ(r.files().size(), 1);
    EXPECT_FALSE(r.transcript().contains("Fourth point."));

    // 3 s later: gated, but one trailing save is armed for the last save + 10 s
    // and writes the chunks of that moment; more triggers add no further save.
    r.run(3);
    r.say("Fourth point.");
    r.state().scheduleTranscriptSave();
    r.run(2);
    r.say("Fifth point.");
    r.state().scheduleTranscriptSave();
    r.state().scheduleTranscriptSave();
    r.run(4.8); // 39.8 s
    // At 39.8 s the gate still holds.
    EXPECT_EQ(r.state().transcriptDiskRevision(), 1);
    r.run(0.2); // 40 s
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 2; }));
    // The trailing save writes the chunks present when it runs, so the fifth point is in.
    EXPECT_TRUE(r.transcript().contains("Fifth point."));
    // Twenty quiet seconds bring no further save: the trailing save does not repeat.
    r.run(20);
    EXPECT_EQ(r.state().transcriptDiskRevision(), 2) << "nothing new was asked for";

    // 10 s or more after the last save a trigger writes at once.
    r.say("Sixth point.");
    // At 60 s, 20 s after the last save, a trigger writes at once.
    r.state().scheduleTranscriptSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 3; }));
    EXPECT_EQ(r.files().size(), 1) << "every save of the session rewrites the same file";
}

TEST(TranscriptSaverTest, ACompletedTranslationIsSaved)
{
    RecordSession r;
    r.start();
    const QUuid a = r.say("One.");
    r.say("Two.");
    r.say("Three.");
    r.run(31);
    // The test makes no explicit request: completing the translation is enough to trigger the
    // save.
    r.translate(a, "一。");
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 1; }));
    // The translation stands on its own line.
    EXPECT_TRUE(r.transcript().contains("\n一。\n"));
}

TEST(TranscriptSaverTest, AStaleOrEmptySaveWritesNothing)
{
    RecordSession r;
    r.start();
    for (const char* text : {"a", "b", "c"})
        r.say(text);
    r.run(31);
    TranscriptSaver& saver = r.state().core().transcript();
    // The current generation, so gen - 1 stands for a session older than the running one.
    const quint64 gen = r.runtime().sessionGen.current();
    const std::optional<MeetingContext> none;
    const auto skipped = TranscriptSaveResult::skipped();
    // Two saves are skipped: a non-final save of an older generation, and a save of an empty chunk
    // list. Neither writes a file nor sets lastSaveAt.
    EXPECT_EQ(runTask(saver.saveTranscript(false, std::nullopt, gen - 1, std::nullopt, none)), skipped);
    EXPECT_EQ(runTask(saver.saveTranscript(false, QList<CaptionChunk>{}, gen, std::nullopt, none)), skipped);
    EXPECT_TRUE(r.files().isEmpty());
    EXPECT_FALSE(r.state().lastSaveAt());
    // The stop's final save of an older generation still writes.
    const auto final = runTask(saver.saveTranscript(true, std::nullopt, gen - 1, std::nullopt, none));
    ASSERT_TRUE(final.path);
    EXPECT_EQ(QFileInfo(*final.path).fileName(), r.files().value(0));
}

TEST(TranscriptSaverTest, TheNameIsFixedOnceAndAnExistingRecordIsNeverReplaced)
{
    RecordSession r;
    MeetingContext meeting;
    meeting.title = "Weekly sync";
    r.state().calendarCoordinator().setSelectedContext(meeting);
    r.start();
    // The session's record name is built from its own start stamp, the default en→zh codes and the
    // meeting title.
    const QString name = QStringLiteral("Vantorel ") + TranscriptNaming::fileStamp(*r.state().sessionStartedAt())
        + QStringLiteral(" \u00B7 en\u2192zh \u00B7 Weekly sync");
    // Planting a file of exactly that name forces the saver to choose another name.
    QFile existing(QDir(r.dir.path()).filePath(name + ".md"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("another session's record");
    existing.close();

    for (const char* text : {"a", "b", "c"})
        r.say(text);
    r.run(31);
    r.state().scheduleTranscriptSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 1; }));
    // The first free name skips (1) and goes to (2).
    EXPECT_EQ(r.state().transcriptPath(), QDir(r.dir.path()).filePath(name + " (2).md"));
    r.state().setTargetLang("Japanese"); // later changes do not rename the file
    // Ten seconds pass the gate, so the next trigger writes at once.
    r.run(10);
    r.state().scheduleTranscriptSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 2; }));
    // The name fixed at the first save stays, though the target language changed.
    EXPECT_EQ(r.state().transcriptPath(), QDir(r.dir.path()).filePath(name + " (2).md"));
    EXPECT_EQ(r.files().size(), 2);
    EXPECT_EQ(r.read(existing.fileName()), "another session's record");
    const QString text = r.read(r.state().transcriptPath());
    // The header shows the meeting line and the target language at the time of writing.
    EXPECT_TRUE(text.contains("- 会议: Weekly sync\n"));
    EXPECT_TRUE(text.contains("- 译文语言: Japanese\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(r.state().transcriptPath()).constData(), &st), 0);
    // Only the permission bits are compared: a record is written 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "a record is a document";
}

TEST(TranscriptSaverTest, ARecordsFolderOfShortNamesGetsARecordNameThatFitsIt)
{
    // An encrypted home folder takes names of about 143 bytes.
    RecordSession r;
    QStringList asked;
    // The limit callback records each folder it is asked about and answers 143.
    r.state().core().transcript().setNameLimit([&](const QString& folder) {
        asked.append(folder);
        return qsizetype(143);
    });
    MeetingContext meeting;
    meeting.title = QString(80, QChar(0x4F1A)); // 240 bytes
    r.state().calendarCoordinator().setSelectedContext(meeting);
    r.start();
    for (const char* text : {"a", "b", "c"})
        r.say(text);
    r.run(31);
    r.state().scheduleTranscriptSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 1; }));
    // The limit is asked once, for the records folder.
    EXPECT_EQ(asked, QStringList{QDir(r.dir.path()).path()});
    ASSERT_EQ(r.files().size(), 1);
    const QString name = r.files().first();
    EXPECT_EQ(QDir(r.dir.path()).filePath(name), r.state().transcriptPath());
    EXPECT_LE(name.toUtf8().size() + AtomicFile::temporarySuffixBytes, 143);
    const QString head = QStringLiteral("Vantorel ") + TranscriptNaming::fileStamp(*r.state().sessionStartedAt())
        + QStringLiteral(" \u00B7 en\u2192zh \u00B7 ");
    // As much of the title as fits, in whole characters.
    const qsizetype room = (143 - AtomicFile::temporarySuffixBytes - head.toUtf8().size() - 3) / 3;
    EXPECT_EQ(name, head + QString(room, QChar(0x4F1A)) + QStringLiteral(".md"));
    // Only the file name is shortened; the record's header keeps the full 80-character title.
    EXPECT_TRUE(r.transcript().contains(QStringLiteral("- 会议: ") + meeting.title)) << "the record keeps the whole title";
}

} // namespace
