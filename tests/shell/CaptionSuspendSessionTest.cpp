// The save before a system sleep over a scripted session: written at once,
// and in place like a periodic save, so a session keeps one record even when
// its records folder cannot be written.
#include "shell/CaptionSuspendSession.h"

#include "platform/SettingsStore.h"
#include "session/preferences/TranscriptFolder.h"
#include "session/transcript/RecordSession.h"
#include "support/RunTask.h"
#include "support/TempHome.h"

#include <QDirIterator>
#include <QTest>

namespace {

QStringList recordsUnder(const QStringList& folders)
{
    QStringList out;
    for (const QString& folder : folders) {
        QDirIterator it(folder, {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
    }
    return out;
}

TEST(CaptionSuspendSessionTest, TheSaveBeforeSleepIsWrittenAtOnceInTheSessionsOwnFile)
{
    RecordSession r;
    r.start();
    for (const char* text : {"First point.", "Second point.", "Third point."})
        r.say(text);
    r.run(30);
    r.state().scheduleTranscriptSave();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().transcriptDiskRevision() == 1; }));
    const QString path = r.state().transcriptPath();

    // 2 s later, within the periodic saves' gate.
    r.run(2);
    r.say("Just before the sleep.");
    CaptionSuspendSession suspend(r.state());
    suspend.pause();
    runTask(suspend.saveRecord());
    EXPECT_EQ(r.state().transcriptDiskRevision(), 2);
    EXPECT_EQ(r.state().transcriptPath(), path);
    EXPECT_TRUE(r.read(path).contains("Just before the sleep."));
}

TEST(CaptionSuspendSessionTest, ASleepWithAFolderThatCannotBeWrittenStillLeavesOneRecord)
{
    TempHome home; // where the stop puts a record the folder cannot take
    QTemporaryDir scratch;
    const QString blocked = QDir(scratch.path()).filePath("blocked");
    ASSERT_TRUE(QFile(blocked).open(QIODevice::WriteOnly));
    RecordSession r(false, {}, blocked + "/records");
    r.start();
    for (const char* text : {"First point.", "Second point.", "Third point."})
        r.say(text);
    r.run(31);

    CaptionSuspendSession suspend(r.state());
    suspend.pause();
    runTask(suspend.saveRecord());
    // It failed where the session's record lives, and says so like any save.
    ASSERT_TRUE(r.state().errorBanner().has_value());
    EXPECT_EQ(r.state().errorBanner()->action, CaptionBanner::Action::chooseFolder);
    const QStringList elsewhere{TranscriptFolder::defaultPath(), TranscriptFolder::unsavedPath()};
    EXPECT_TRUE(recordsUnder(elsewhere).isEmpty()) << recordsUnder(elsewhere).join(u' ').toStdString();

    // After the wake the session goes on and saves periodically, then stops.
    suspend.resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !r.state().paused() && r.state().running(); }));
    r.say("After the wake.");
    r.run(11);
    r.state().scheduleTranscriptSave();
    r.run(0.2);
    r.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.state().status().startsWith(QStringLiteral("已停止 · ")); }))
        << r.state().status().toStdString();

    const QStringList records = recordsUnder(elsewhere);
    ASSERT_EQ(records.size(), 1) << records.join(u' ').toStdString();
    EXPECT_EQ(r.state().status(), QStringLiteral("已停止 · 记录文件夹无法写入，记录已存到 ") + records.first());
    const QString text = r.read(records.first());
    for (const char* line : {"First point.", "Third point.", "After the wake."})
        EXPECT_TRUE(text.contains(line)) << line << " missing from " << text.toStdString();
}

} // namespace
