// The session's small pure pieces: the records folder, the merged glossary,
// the language timeline, the session generation, and a scripted session.
#include "platform/SettingsStore.h"
#include "session/MeetingContextTerms.h"
#include "session/preferences/TranscriptFolder.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "SessionTestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fallback is the fixed subfolder of the temporary home's Documents folder. Empty, blank,
// relative and "~user" settings all fall back to it. "~" and "~/..." expand against the current
// home, and a trailing slash is removed.
TEST(TranscriptFolderTest, ResolvesOnlyAbsoluteFolders)
{
    TempHome home;
    const QString fallback = QDir(home.documents()).filePath("Vantorel");
    EXPECT_EQ(TranscriptFolder::defaultPath(), fallback);
    struct Case {
        QString setting;
        QString resolved;
    };
    const Case cases[] = {
        {"", fallback},
        {"   ", fallback},
        {"records", fallback},          // relative
        {"../records", fallback},       // relative
        {"~", QDir::homePath()},
        {"~/Notes/Meetings", QDir::home().filePath("Notes/Meetings")},
        {"~other/x", fallback},         // another user's home is not expanded
        {"/srv/records/", "/srv/records"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptFolder::resolve(c.setting), c.resolved) << c.setting.toStdString();

    // path() reads "transcriptDir" from a store. A non-string value, such as 42, is handled like
    // no setting and gives the fallback.
    QTemporaryDir dir;
    SettingsStore store(dir.filePath("settings.json"));
    store.setValue("transcriptDir", 42);
    EXPECT_EQ(TranscriptFolder::path(store), fallback);
    // A string read from the store resolves as resolve() does, so "~/R" becomes home/R.
    store.setValue("transcriptDir", "~/R");
    EXPECT_EQ(TranscriptFolder::path(store), QDir::home().filePath("R"));
}

TEST(MeetingContextTermsTest, MergesWithoutDuplicatesWithinBudget)
{
    // The title "acme" and the fullwidth attendee add nothing next to the glossary's first "Acme".
    // " Jane  Doe " keeps its inner double space but loses its outer ones.
    MeetingContext meeting;
    meeting.title = "acme";
    meeting.attendeeNames = {" Jane  Doe ", "ＡＣＭＥ"};
    EXPECT_EQ(MeetingContextTerms::mergedGlossary("Acme\n acme \nACME", meeting, 80, 4000), "Acme\nJane  Doe");
    // "jane doe" is dropped after "Jane  Doe", so the spacing and case of the first spelling are
    // what remain. A term limit of 0 on the next line gives an empty result.
    EXPECT_EQ(MeetingContextTerms::mergedGlossary("Jane  Doe\njane doe", std::nullopt, 80, 4000), "Jane  Doe");
    EXPECT_EQ(MeetingContextTerms::mergedGlossary("a\nb", std::nullopt, 0, 4000), "");

    // Ninety distinct terms with a limit of 80 give exactly 80 lines.
    QStringList many;
    for (int i = 0; i < 90; ++i)
        many.append(QString("t%1").arg(i));
    EXPECT_EQ(MeetingContextTerms::mergedGlossary(many.join('\n'), std::nullopt, 80, 4000).split('\n').size(), 80);
    // Too long for the budget: skipped, and a shorter later one still fits.
    EXPECT_EQ(MeetingContextTerms::mergedGlossary("abc\n" + QString(10, 'x') + "\nde", std::nullopt, 80, 6),
              "abc\nde");
}

TEST(MeetingLanguageTimelineTest, RecordsSwitchesAsAHistory)
{
    // reset() sets the starting locale. recordSwitch() returns nothing for the current locale and
    // a from/to pair for any other one.
    MeetingLanguageTimeline timeline;
    timeline.reset("en_US");
    EXPECT_FALSE(timeline.recordSwitch("en_US"));
    const auto toJapanese = timeline.recordSwitch("ja_JP");
    ASSERT_TRUE(toJapanese);
    EXPECT_EQ(*toJapanese, (MeetingLanguageSwitch{"en_US", "ja_JP"}));
    // Going back to en_US is recorded again, so localeIDs is a history with repeats, not a set.
    EXPECT_TRUE(timeline.recordSwitch("en_US"));
    EXPECT_EQ(timeline.localeIDs, QStringList({"en_US", "ja_JP", "en_US"}));
}

TEST(SessionRuntimeTest, NewSessionOutrunsSummaryRetries)
{
    // beginSession() starts one past the summary retry generation, 7 → 8. The next call gives 9,
    // and the earlier ticket stops being current.
    SessionRuntime runtime;
    runtime.meetingSummaryRetryGeneration = 7;
    const Generation::Ticket first = runtime.beginSession();
    EXPECT_EQ(first.value(), 8u);
    const Generation::Ticket second = runtime.beginSession();
    EXPECT_EQ(second.value(), 9u);
    EXPECT_FALSE(first.isCurrent());
}

class ScriptedSessionTest : public SessionTest {};

TEST_F(ScriptedSessionTest, PutsTheSessionIntoTheScriptedState)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("paused.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script sets preferences, sign-in, a paused state, three chunks (one incomplete and one a
    // marker), pending text, an error banner with a retry action, the audio level and the status
    // line.
    file.write(R"({
      "preferences": {"uiLanguage": "zh-Hans", "captionSurface": "window", "captionSurfaceUserSelected": true},
      "signedIn": true,
      "state": "paused",
      "chunks": [{"en": "Hello", "zh": "你好"}, {"en": "Next", "zh": "下", "complete": false},
                 {"en": "已暂停", "marker": true}],
      "pendingEn": "and then",
      "banner": {"text": "转写中断", "severity": "error", "action": "retry"},
      "level": 0.4,
      "status": "已停止"
    })");
    file.close();

    const auto session = ScriptedSession::fromFile(path);
    const CaptionState& s = session->state();
    EXPECT_TRUE(s.running());
    EXPECT_TRUE(s.paused());
    EXPECT_FALSE(s.sessionToken().isEmpty());
    EXPECT_EQ(s.captionSurface(), "window");
    ASSERT_EQ(s.chunks().size(), 3);
    // An incomplete chunk shows its translation followed by a space and an ellipsis.
    EXPECT_EQ(s.chunks()[1].displayTranslation(), "下 \u2026");
    EXPECT_TRUE(s.chunks()[2].isMarker);
    EXPECT_EQ(s.pendingEn(), "and then");
    ASSERT_TRUE(s.errorBanner());
    EXPECT_EQ(s.errorBanner()->action, CaptionBanner::Action::retry);
    EXPECT_EQ(s.errorBanner()->severity, CaptionBanner::Severity::error);
    EXPECT_EQ(s.audioLevel(), 0.4);
    EXPECT_EQ(s.status(), "已停止");
    EXPECT_TRUE(s.wantsIslandExpanded());

    // Loading a file that does not exist throws std::runtime_error.
    EXPECT_THROW(ScriptedSession::fromFile(dir.filePath("missing.json")), std::runtime_error);
}

TEST_F(ScriptedSessionTest, EverySampleScriptLoads)
{
    // Other views add samples of their own; every one loads, and the session's
    // four are what their names say.
    const QStringList names = ScriptedSession::sampleNames();
    // Of the four session samples, only idle-signed-out has no session token and is not running.
    // Every other sample is only checked to load.
    const QStringList sessionSamples = {"error-banner", "idle-signed-out", "paused", "running"};
    for (const QString& name : sessionSamples)
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    for (const QString& name : names) {
        const auto session = ScriptedSession::fromFile(ScriptedSession::samplePath(name));
        if (!sessionSamples.contains(name))
            continue;
        const CaptionState& s = session->state();
        EXPECT_EQ(s.sessionToken().isEmpty(), name == "idle-signed-out") << name.toStdString();
        EXPECT_EQ(s.running(), name != "idle-signed-out") << name.toStdString();
    }
    // The running sample lists two meeting locales and holds two chunks.
    const auto running = ScriptedSession::fromFile(ScriptedSession::samplePath("running"));
    EXPECT_EQ(running->state().meetingLocales(), QStringList({"en_US", "ja_JP"}));
    EXPECT_EQ(running->state().chunks().size(), 2);
}

} // namespace
