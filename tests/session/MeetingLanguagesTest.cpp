// Meeting languages and model downloads: the pre-download queue over a fake
// model store, cancelling it as a whole, releasing removed languages, and the
// throttled translator warm-up on a fake clock.
#include "platform/SettingsStore.h"
#include "session/MeetingLanguages.h"
#include "session/languages/ModelPredownloadQueue.h"
#include "session/preferences/CaptionPreferences.h"
#include "support/ScriptedSession.h"
#include "support/RunTask.h"
#include "SessionTestEnvironment.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using Outcome = SpeechModels::InstallOutcome;
using Progress = QMap<QString, double>;

class MeetingLanguagesTest : public SessionTest {
protected:
    ScriptedSession session{QJsonObject{{"preferences", QJsonObject{{"uiLanguage", "en"}}}}};
    CaptionState& state = session.state();
    FakeSpeechModels& models = session.models();
};

TEST_F(MeetingLanguagesTest, DownloadsOneAtATimeWithCappedProgress)
{
    state.setMeetingLocales({"ja_JP", "de_DE"});
    state.predownloadModels(state.meetingLocales());
    EXPECT_EQ(state.modelProgress(), (Progress{{"ja_JP", 0.0}, {"de_DE", 0.0}}));
    EXPECT_EQ(models.installCalls, QStringList{"ja_JP"});

    models.progress(0.5);
    EXPECT_EQ(state.modelProgress().value("ja_JP"), 0.5);
    models.progress(1.0);
    EXPECT_EQ(state.modelProgress().value("ja_JP"), ModelPredownloadQueue::maxShownProgress);

    models.finish(Outcome::Installed);
    EXPECT_FALSE(state.modelProgress().contains("ja_JP"));
    EXPECT_TRUE(state.installedModelLocales().contains("ja_jp"));
    EXPECT_EQ(models.installCalls, QStringList({"ja_JP", "de_DE"}));

    models.finish(Outcome::Failed); // silent: the entry goes, nothing is installed
    EXPECT_TRUE(state.modelProgress().isEmpty());
    EXPECT_FALSE(state.installedModelLocales().contains("de_de"));
    EXPECT_FALSE(session.state().meetingLanguages().queue().isRunning());

    // A later call tries the failed one again.
    state.predownloadModels({"de_DE"});
    EXPECT_EQ(models.installCalls.last(), "de_DE");
}

TEST_F(MeetingLanguagesTest, QueuesOnlyWhatIsMissingAndNotQueued)
{
    state.setInstalledModelLocales({"en_us"});
    state.setModelProgressEntry("fr_FR", 0.4); // the engine installs it for a start
    state.predownloadModels({"en-US", "fr_FR", "../bad", "ko_KR", "ko_KR"});
    EXPECT_EQ(models.installCalls, QStringList{"ko_KR"});
    EXPECT_EQ(state.modelProgress(), (Progress{{"fr_FR", 0.4}, {"ko_KR", 0.0}}));
    // A second call while it runs adds nothing for a queued locale.
    state.predownloadModels({"ko_KR"});
    EXPECT_EQ(models.installCalls.size(), 1);
}

TEST_F(MeetingLanguagesTest, TheEnginePublishesIntoTheSameModelState)
{
    ModelStateSink& engine = session.transcriber().sink;
    engine.setProgress("fr_FR", 0.3);
    EXPECT_TRUE(engine.hasProgress("fr_FR"));
    state.predownloadModels({"fr_FR"}); // the engine installs it already
    EXPECT_TRUE(models.installCalls.isEmpty());
    engine.removeProgress("fr_FR");
    engine.setInstalledLocales({"fr_fr"});
    EXPECT_TRUE(state.modelProgress().isEmpty());
    EXPECT_EQ(state.installedModelLocales(), QSet<QString>{"fr_fr"});
}

TEST_F(MeetingLanguagesTest, NothingHappensWhileDownloadsAreOff)
{
    state.setAutoDownloadModels(false);
    state.predownloadModels({"ja_JP"});
    EXPECT_TRUE(models.installCalls.isEmpty());
    EXPECT_TRUE(state.modelProgress().isEmpty());
}

TEST_F(MeetingLanguagesTest, SwitchingOffCancelsTheWholeQueue)
{
    state.setMeetingLocales({"ja_JP", "de_DE", "ko_KR"});
    state.predownloadModels(state.meetingLocales());
    models.progress(0.3);
    state.setModelProgressEntry("it_IT", 1.0); // an engine's finished entry stays
    state.setModelProgressEntry("es_ES", 0.2); // every other unfinished entry goes

    state.setAutoDownloadModels(false);
    EXPECT_EQ(state.modelProgress(), (Progress{{"it_IT", 1.0}}));
    EXPECT_EQ(models.waiting(), 0); // the running download was aborted
    EXPECT_EQ(models.installCalls, QStringList{"ja_JP"});
    EXPECT_FALSE(state.meetingLanguages().queue().isRunning());
    EXPECT_TRUE(state.meetingLanguages().queue().queued().isEmpty());

    // Switching on again queues every listed language that is missing, in order.
    state.setAutoDownloadModels(true);
    EXPECT_EQ(models.installCalls, QStringList({"ja_JP", "ja_JP"}));
    EXPECT_EQ(state.meetingLanguages().queue().queued(), QStringList({"de_DE", "ko_KR"}));
}

TEST_F(MeetingLanguagesTest, RemovedLocaleIsNeverDownloaded)
{
    state.setMeetingLocales({"ja_JP", "de_DE", "ko_KR"});
    state.predownloadModels(state.meetingLocales());
    state.removeMeetingLocale("de_DE");
    EXPECT_EQ(state.meetingLocales(), QStringList({"ja_JP", "ko_KR"}));
    EXPECT_FALSE(state.modelProgress().contains("de_DE"));
    while (models.waiting() > 0)
        models.finish(Outcome::Installed);
    EXPECT_FALSE(models.installCalls.contains("de_DE"));
    EXPECT_TRUE(state.installedModelLocales().contains("ko_kr"));
    EXPECT_TRUE(state.modelProgress().isEmpty());

    // A locale dropped from the list by other means is skipped when its turn comes.
    state.setMeetingLocales({"fr_FR", "pt_BR"});
    state.predownloadModels(state.meetingLocales());
    state.setMeetingLocales({"fr_FR"});
    models.finish(Outcome::Installed);
    EXPECT_FALSE(models.installCalls.contains("pt_BR"));
    EXPECT_FALSE(state.modelProgress().contains("pt_BR"));
}

TEST_F(MeetingLanguagesTest, RemovalReleasesOnlyUnneededModels)
{
    models.installed = {"en_us", "ja_jp"};
    state.setInstalledModelLocales(models.installed);
    state.setMeetingLocales({"en_US", "en-US", "ja_JP", "ja_JP"});

    state.removeMeetingLocale("en_US"); // en-US still needs the model
    runTask(state.meetingLanguages().releaseFinished());
    EXPECT_TRUE(models.releaseCalls.isEmpty());
    EXPECT_EQ(state.meetingLocales(), QStringList({"en-US", "ja_JP", "ja_JP"}));

    state.removeMeetingLocale("ja_JP"); // both entries go, and the model
    runTask(state.meetingLanguages().releaseFinished());
    EXPECT_EQ(state.meetingLocales(), QStringList{"en-US"});
    EXPECT_EQ(models.releaseCalls, QStringList{"ja_JP"});
    EXPECT_EQ(state.installedModelLocales(), QSet<QString>{"en_us"});
    EXPECT_EQ(session.settings().stringList("meetingLocales"), QStringList{"en-US"});
}

TEST_F(MeetingLanguagesTest, PrewarmAtMostOncePer30Seconds)
{
    FakeChunkTranslator& translator = session.translator();
    state.prewarm();
    session.clock().advance(10.0);
    state.prewarm();
    EXPECT_EQ(translator.warmups, 1);
    session.clock().advance(20.0);
    state.prewarm();
    EXPECT_EQ(translator.warmups, 2);
    EXPECT_EQ(state.lastPrewarm(), session.clock().now());
}

TEST_F(MeetingLanguagesTest, TargetLanguageReachesTheTranslatorAtOnce)
{
    state.setRunning(true);
    state.setTargetLang("Korean");
    EXPECT_EQ(session.translator().current.targetLanguage, "Korean");
    EXPECT_EQ(session.settings().string("targetLang"), "Korean");
}

TEST_F(MeetingLanguagesTest, ASetTargetLanguageIsCleanedAsAStoredOneIsBeforeItReachesAnything)
{
    // From the command line or any other caller: the record's header, the
    // stored setting and every request take the same one line.
    const struct {
        const char* what;
        QString set;
        QString target;
    } cases[] = {
        {"ESC, CR and LF in 10,033 characters",
         u"Japanese\u001B[2J\r\n# forged: header"_s + QString(10'003, u'x'),
         u"Japanese [2J  # forged: header"_s + QString(34, u'x')},
        {"bidirectional controls", u"\u202EFrench\u2066 (Canada)\u2069"_s, u"French  (Canada)"_s},
        {"only controls is an empty target, as an empty one is", u"\u0000\r\n\u200F"_s, QString()},
    };
    state.setRunning(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        state.setTargetLang(c.set);
        EXPECT_EQ(state.targetLang(), c.target);
        EXPECT_LE(state.targetLang().size(), CaptionPreferences::maxTargetLanguageCharacters);
        EXPECT_EQ(session.settings().string("targetLang"), c.target);
        EXPECT_EQ(session.translator().current.targetLanguage, c.target);
    }
}

} // namespace
