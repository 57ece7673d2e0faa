// Change handlers: observers hear only real changes, while write-back and side
// effects run on every assignment; the appearance handlers and the surfaces;
// the glossary; the UI language; no secret in the settings file.
#include "platform/ServiceEndpoints.h"
#include "platform/SettingsStore.h"
#include "session/SessionTokenStore.h"
#include "support/ScriptedSession.h"
#include "SessionTestEnvironment.h"

#include <QFile>
#include <QFontDatabase>
#include <QSignalSpy>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Each test gets a session whose stored UI language is "zh-Hans", so no first-launch repair runs
// and status starts as "就绪".
class CaptionStateHandlersTest : public SessionTest {
protected:
    ScriptedSession session{QJsonObject{{"preferences", QJsonObject{{"uiLanguage", "zh-Hans"}}}}};
    // These references are bound from session, which is declared first and so is constructed
    // before them.
    CaptionState& state = session.state();
    SettingsStore& settings = session.settings();
    QStringList& surfaceCalls = session.surfaces().calls;

    // Raw bytes are read so the secret check sees any key or value text; an unreadable file yields
    // empty bytes, which the secret test rejects explicitly.
    QByteArray fileBytes() const
    {
        QFile file(settings.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(CaptionStateHandlersTest, LoadingRunsNoHandler)
{
    // Nothing reached the translator or the surfaces while the preferences loaded.
    const FakeChunkTranslator& translator = session.translator();
    // Summing the five counters makes any single translator call during loading fail the check.
    EXPECT_EQ(translator.modelSets + translator.glossarySets + translator.targetSets + translator.proxySets
                  + translator.tokenSets,
              0);
    EXPECT_TRUE(surfaceCalls.isEmpty());
    // Loading did not persist the defaults of model or glossary.
    EXPECT_FALSE(settings.contains("model"));
    EXPECT_FALSE(settings.contains("glossary"));
}

TEST_F(CaptionStateHandlersTest, EqualAssignmentNotifiesNobodyButRunsTheHandler)
{
    QSignalSpy modelSpy(&state, &CaptionState::modelChanged);
    state.setModel(state.model());
    EXPECT_EQ(modelSpy.count(), 0);
    // Even an equal assignment writes the key and calls the translator once: the handler runs on
    // every assignment, only the signal depends on a change.
    EXPECT_EQ(settings.string("model"), "gpt-5.6-luna");
    EXPECT_EQ(session.translator().modelSets, 1);

    state.setModel("gpt-other");
    EXPECT_EQ(modelSpy.count(), 1);
    EXPECT_EQ(session.translator().current.model, "gpt-other");

    QSignalSpy surfaceSpy(&state, &CaptionState::captionSurfaceChanged);
    surfaceCalls.clear();
    // Re-assigning the current surface emits nothing but still makes a fresh switchSurface call
    // and rewrites the key.
    state.setCaptionSurface(state.captionSurface());
    EXPECT_EQ(surfaceSpy.count(), 0);
    EXPECT_EQ(surfaceCalls, QStringList{"switchSurface true true"});
    EXPECT_EQ(settings.string("captionSurface"), "island");

    // Plain session fields have no handler and notify only on change.
    QSignalSpy runningSpy(&state, &CaptionState::runningChanged);
    state.setRunning(false);
    state.setRunning(true);
    state.setRunning(true);
    // Trace: false equals the initial value, true is a change, the second true is not, so one
    // signal.
    EXPECT_EQ(runningSpy.count(), 1);

    QSignalSpy statusSpy(&state, &CaptionState::statusChanged);
    EXPECT_EQ(state.status(), "就绪");
    state.setStatus("就绪");
    state.setStatus("就绪");
    // Both assignments equal the starting status, so no signal until a different text arrives.
    EXPECT_EQ(statusSpy.count(), 0);
    state.setStatus("已停止");
    EXPECT_EQ(statusSpy.count(), 1);

    QSignalSpy bannerSpy(&state, &CaptionState::errorBannerChanged);
    const CaptionBanner banner{"x", CaptionBanner::Severity::error, CaptionBanner::Action::retry};
    state.setErrorBanner(banner);
    state.setErrorBanner(banner);
    // The second, identical banner compares equal and is not announced.
    EXPECT_EQ(bannerSpy.count(), 1);
}

// Assigns each stored preference and checks its key; several keys differ from the setter names,
// such as "locale" for setLocaleID and "captionsInScreenShare" for the screen-share setter.
TEST_F(CaptionStateHandlersTest, EveryStoredPreferenceWritesItsKey)
{
    struct Write {
        std::function<void()> assign;
        const char* key;
        QJsonValue stored;
    };
    const Write writes[] = {
        {[&] { state.setCompactCaptions(true); }, "compactCaptions", true},
        {[&] { state.setCaptionDisplay("source"); }, "captionDisplay", "source"},
        {[&] { state.setCaptionWidthLevel("large"); }, "captionWidthLevel", "large"},
        {[&] { state.setCaptionClickThrough(true); }, "captionClickThrough", true},
        {[&] { state.setCaptionsVisibleInScreenShare(true); }, "captionsInScreenShare", true},
        {[&] { state.setChunkLength("long"); }, "chunkLength", "long"},
        {[&] { state.setCaptionFontLevel("small"); }, "captionFontLevel", "small"},
        {[&] { state.setCaptionFontFamily("mono"); }, "captionFontFamily", "mono"},
        {[&] { state.setIslandHeightLevel("small"); }, "islandHeightLevel", "small"},
        {[&] { state.setIslandCollapseLevel("off"); }, "islandCollapseLevel", "off"},
        {[&] { state.setLocaleID("ja_JP"); }, "locale", "ja_JP"},
        {[&] { state.setMeetingLocales({"ja_JP", "en_US"}); }, "meetingLocales", QJsonArray{"ja_JP", "en_US"}},
        {[&] { state.setAutoDownloadModels(false); }, "autoDownloadModels", false},
        {[&] { state.setGlossary("Acme"); }, "glossary", "Acme"},
        {[&] { state.setTargetLang("Japanese"); }, "targetLang", "Japanese"},
        {[&] { state.setSummaryConsent(MeetingSummaryConsent::disabled); }, "meetingSummaryConsent", "disabled"},
        {[&] { state.setMeetingSummariesEnabled(true); }, "meetingSummaryEnabled", true},
        {[&] { state.setSummaryAliasesText("Bo"); }, "meetingSummaryAliases", "Bo"},
        {[&] { state.setUseProxy(false); }, "useProxy", false},
        {[&] { state.setAccountEmail("a@b.example"); }, "accountEmail", "a@b.example"},
        {[&] { state.setLocalForVideo(false); }, "localForVideo", false},
    };
    // All assignments run in order on one state, and each key is checked right after its own
    // assignment.
    for (const Write& w : writes) {
        w.assign();
        EXPECT_EQ(settings.value(w.key), w.stored) << w.key;
    }
    // Target language and proxy use also reach the translator's current configuration, not only
    // the file.
    EXPECT_EQ(session.translator().current.targetLanguage, "Japanese");
    EXPECT_FALSE(session.translator().current.useProxy);
}

TEST_F(CaptionStateHandlersTest, AppearanceHandlersCallTheSurfaces)
{
    surfaceCalls.clear();
    state.setCompactCaptions(true);
    // The compact flag applies appearance first, then placement, in that order.
    EXPECT_EQ(surfaceCalls, QStringList({"applyAppearance", "applyPlacement true false"}));

    surfaceCalls.clear();
    state.setCaptionOpacity(0.4);
    // 0.4 is raised to the lower bound 0.6, and the clamped value, not the assigned one, is
    // stored.
    EXPECT_EQ(state.captionOpacity(), 0.6);
    EXPECT_EQ(settings.number("captionOpacity"), 0.6);
    state.setCaptionOpacity(1.3);
    EXPECT_EQ(state.captionOpacity(), 1.0);
    state.setCaptionOpacity(std::nan(""));
    // NaN is replaced by the default 0.92, which is then stored; each of the three assignments
    // applied appearance once.
    EXPECT_EQ(state.captionOpacity(), 0.92);
    EXPECT_EQ(settings.number("captionOpacity"), 0.92);
    EXPECT_EQ(surfaceCalls.count("applyAppearance"), 3);

    surfaceCalls.clear();
    state.setCaptionsVisibleInScreenShare(true);
    state.setCaptionWidthLevel("small");
    // Screen-share visibility and width each make exactly one surface call.
    EXPECT_EQ(surfaceCalls, QStringList({"applySharing", "applyWidthSelection"}));

    // The island height follows only the island in meeting mode.
    surfaceCalls.clear();
    state.setIslandHeightLevel("large");
    // Outside video mode a height change recomputes the width selection.
    EXPECT_EQ(surfaceCalls, QStringList{"applyWidthSelection"});
    state.setEffectiveMode(EffectiveMode::video);
    surfaceCalls.clear();
    state.setIslandHeightLevel("small");
    // In video mode the height is still persisted but no surface is touched.
    EXPECT_TRUE(surfaceCalls.isEmpty());
    EXPECT_EQ(settings.string("islandHeightLevel"), "small");

    // A new collapse level wakes a dormant island.
    state.setIslandDormant(true);
    surfaceCalls.clear();
    state.setIslandCollapseLevel("off");
    EXPECT_FALSE(state.islandDormant());
    // The only surface call is a note of island activity, which clears the dormant flag.
    EXPECT_EQ(surfaceCalls, QStringList{"noteIslandActivity"});

    // The settings card: only real changes count.
    surfaceCalls.clear();
    state.setIslandSettingsOpen(false);
    state.setIslandSettingsOpen(true);
    state.setIslandSettingsOpen(true);
    state.setIslandSettingsOpen(false);
    // Trace: false equals the initial value, true opens, true again is no change, false closes:
    // two real changes, two activity notes.
    EXPECT_EQ(surfaceCalls.count("noteIslandActivity"), 2);

    // Only the two surfaces are ever held.
    state.setCaptionSurface("floating");
    // An unknown surface is rejected and the current one kept.
    EXPECT_EQ(state.captionSurface(), "island");
}

TEST_F(CaptionStateHandlersTest, ChosenSurfaceSurvivesTheNextLaunch)
{
    // Unlike setCaptionSurface, selecting also stores the user-selected flag.
    state.selectCaptionSurface("window");
    EXPECT_EQ(state.captionSurface(), "window");
    EXPECT_EQ(settings.boolean("captionSurfaceUserSelected"), true);

    CaptionServices services;
    services.settings = &settings;
    services.tokens = &state.tokens();
    services.clock = &session.clock();
    services.capture = std::make_unique<FakeCaptureSource>();
    services.transcriber = std::make_unique<FakeTranscriber>();
    services.translator = std::make_unique<FakeChunkTranslator>();
    services.models = std::make_unique<FakeSpeechModels>();
    // A second state over the same settings store stands for the next launch; the other services
    // are fresh fakes, and the settings outlive it because the fixture owns them.
    CaptionState next(std::move(services));
    // The stored flag prevents the reset seen in SurfaceResetOnceUnlessChosen.
    EXPECT_EQ(next.captionSurface(), "window");
}

TEST_F(CaptionStateHandlersTest, IslandExpansionRule)
{
    QSignalSpy spy(&state, &CaptionState::wantsIslandExpandedChanged);
    EXPECT_FALSE(state.wantsIslandExpanded()); // no content
    state.setIslandSettingsOpen(true);
    EXPECT_TRUE(state.wantsIslandExpanded()); // an open card always expands
    state.setIslandSettingsOpen(false);

    state.setPendingEn("hello");
    EXPECT_TRUE(state.wantsIslandExpanded());
    state.setIslandDormant(true);
    EXPECT_FALSE(state.wantsIslandExpanded()); // dormant with plain content
    state.setPaused(true);
    EXPECT_TRUE(state.wantsIslandExpanded()); // a pause shows without waking it
    EXPECT_TRUE(state.islandDormant());
    state.setPaused(false);
    state.setErrorBanner(CaptionBanner{"x", CaptionBanner::Severity::info, std::nullopt});
    EXPECT_TRUE(state.wantsIslandExpanded());
    // Trace: card open true, closed false, pending text true, dormant false, paused true, unpaused
    // false, banner true: seven flips.
    EXPECT_EQ(spy.count(), 7); // every flip of the rule, and only those
}

TEST_F(CaptionStateHandlersTest, ProxyURLAlwaysReturnsToTheBuiltInBase)
{
    const QString builtIn = ServiceEndpoints::serviceBaseUrl();
    state.setProxyURL("https://elsewhere.example");
    // Any assigned URL is replaced by the built-in base, in memory, in the file and in the
    // translator.
    EXPECT_EQ(state.proxyURL(), builtIn);
    EXPECT_EQ(settings.string("proxyURL"), builtIn);
    EXPECT_EQ(session.translator().current.proxyURL, builtIn);
}

TEST_F(CaptionStateHandlersTest, GlossaryFeedsTheTranslatorMerged)
{
    MeetingContext meeting;
    meeting.title = "acme";
    meeting.attendeeNames = {"Jane Doe"};
    state.meetingSessionContext().selected = meeting;
    state.setGlossary("Acme\n ACME \nBeta");
    EXPECT_EQ(state.glossary(), "Acme\n ACME \nBeta"); // reads back as assigned
    // The translator gets a merged list: lines are trimmed, " ACME " drops as a case-insensitive
    // repeat of "Acme", and attendee names are appended; the title "acme" adds nothing here.
    EXPECT_EQ(session.translator().current.glossary, "Acme\nBeta\nJane Doe");
    EXPECT_EQ(state.meetingSessionContext().effectiveGlossary, "Acme\nBeta\nJane Doe");
}

TEST_F(CaptionStateHandlersTest, AddGlossaryTerm)
{
    struct Case {
        QString before;
        QString term;
        QString after;
    };
    const Case cases[] = {
        {"", "  Acme  ", "Acme"},
        {"Acme\n\n", " Beta ", "Acme\nBeta"},
        {"\nAcme", "Beta", "Acme\nBeta"},
        {"Acme", " \n\t ", "Acme"},    // blank: nothing changes
        {"Acme", "Acme", "Acme\nAcme"}, // no duplicate check
    };
    for (const Case& c : cases) {
        state.setGlossary(c.before);
        // The spy is created after setGlossary so it counts only the addition's signal.
        QSignalSpy spy(&state, &CaptionState::glossaryChanged);
        state.addGlossaryTerm(c.term);
        EXPECT_EQ(state.glossary(), c.after) << c.before.toStdString() << " + " << c.term.toStdString();
        EXPECT_EQ(settings.string("glossary"), c.after);
        // The signal fires only when the text actually changed, so the blank term emits nothing.
        EXPECT_EQ(spy.count(), c.before == c.after ? 0 : 1);
    }
}

TEST_F(CaptionStateHandlersTest, UiLanguageFeedsEveryLookupAndPersists)
{
    QSignalSpy spy(&state, &CaptionState::uiLanguageChanged);
    QString heardText;
    const QMetaObject::Connection heard = QObject::connect(
        &state, &CaptionState::uiLanguageChanged, [&] { heardText = L10n::tr("就绪"); });
    state.setUiLanguage("en");
    // Disconnecting keeps the later assignments from overwriting what the first one recorded.
    QObject::disconnect(heard);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(heardText, "Ready") << "listeners hear of the change with the texts already switched";
    EXPECT_EQ(L10n::currentUiLanguage(), "en");
    EXPECT_EQ(L10n::tr("就绪"), "Ready");
    // The current status text is retranslated along with the lookup language.
    EXPECT_EQ(state.status(), "Ready");
    EXPECT_EQ(settings.string("uiLanguage"), "en");
    EXPECT_EQ(settings.stringList("AppleLanguages"), QStringList{"en"});

    // Every assignment persists; an unsupported code leaves the override.
    settings.remove("uiLanguage");
    state.setUiLanguage("en");
    // After the key is removed an equal assignment emits nothing yet writes the key again.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(settings.string("uiLanguage"), "en");
    state.setUiLanguage("fr");
    EXPECT_EQ(settings.string("uiLanguage"), "fr");
    // "fr" is stored as the UI language but the one-element language list keeps "en".
    EXPECT_EQ(settings.stringList("AppleLanguages"), QStringList{"en"});
}

TEST_F(CaptionStateHandlersTest, NoSecretEverReachesTheSettingsFile)
{
    const QString token = "tok-3f9a1c77-secret";
    state.setSessionToken(token);
    EXPECT_EQ(session.translator().current.sessionToken, token);
    // The token is kept by the token store, loadable from the same settings.
    EXPECT_EQ(state.tokens().load(settings).token, token);
    // Every other property written once more, then the file read as bytes.
    state.setGlossary("Acme");
    state.setModel("m");
    state.setUseProxy(false);
    state.setProxyURL("x");
    state.setAccountEmail("a@b.example");
    // Setting the token again after the other writes makes sure the file was rewritten after the
    // token last changed.
    state.setSessionToken(token);
    const QByteArray bytes = fileBytes();
    // A non-empty file keeps the absence checks from passing vacuously.
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains(token.toUtf8()));
    EXPECT_FALSE(bytes.contains("sessionToken"));
    EXPECT_FALSE(bytes.contains("openai"));

    // Each token change starts a new sign-in generation; assigning the same
    // token again does not.
    const quint64 before = state.runtime().authGeneration.current();
    state.setSessionToken("");
    EXPECT_GT(state.runtime().authGeneration.current(), before);
    const quint64 signedOut = state.runtime().authGeneration.current();
    state.setSessionToken("");
    // Assigning the same empty token twice leaves the generation unchanged.
    EXPECT_EQ(state.runtime().authGeneration.current(), signedOut);
    EXPECT_TRUE(state.tokens().load(settings).token.isEmpty());
}

TEST_F(CaptionStateHandlersTest, CaptionFontFollowsTheFamily)
{
    state.setCaptionFontFamily("mono");
    // "mono" selects the system fixed-width family.
    EXPECT_EQ(state.captionFont(14).family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    state.setCaptionFontFamily("Mono"); // letter case counts: the default design
    // The family match is exact, so "Mono" falls back to the general system family.
    EXPECT_EQ(state.captionFont(14).family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    state.setCaptionFontFamily("rounded");
    const QFont rounded = state.captionFont(20, QFont::Bold);
    EXPECT_EQ(rounded.pointSizeF(), 20);
    // captionFont applies the requested size and weight whatever the family.
    EXPECT_EQ(rounded.weight(), QFont::Bold);
}

TEST_F(CaptionStateHandlersTest, EmptyingThePendingTextResetsItsClock)
{
    state.setPendingEn("hello");
    state.pendingClock().update(GraphemeText(QStringLiteral("hello")), 5.0);
    state.setPendingEn("hello!");
    // The text grew without being emptied, so the five observed graphemes from "hello" remain.
    EXPECT_EQ(state.pendingClock().observed.size(), 5u); // only the empty text resets it
    state.setPendingEn("");
    EXPECT_TRUE(state.pendingClock().observed.empty());
    // Emptying clears both the observations and the change time.
    EXPECT_FALSE(state.pendingClock().changedAt);
}

TEST(CaptionChunkTest, DisplayTranslation)
{
    CaptionChunk chunk;
    EXPECT_EQ(chunk.displayTranslation(), "");
    chunk.zh = "你好";
    // An incomplete translation gets a space and an ellipsis appended.
    EXPECT_EQ(chunk.displayTranslation(), "你好 \u2026");
    chunk.translationComplete = true;
    EXPECT_EQ(chunk.displayTranslation(), "你好");
    // The default retry time lies before the epoch, so it is already past for any current time.
    EXPECT_LT(chunk.retryAfter, QDateTime::fromSecsSinceEpoch(0));
}

} // namespace
