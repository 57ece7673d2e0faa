// Loading pre-seeded settings files: legacy keys, wrong types, invalid values,
// missing keys and a first launch, with the properties that result and what
// the file holds afterwards.
#include "platform/ServiceEndpoints.h"
#include "platform/SettingsStore.h"
#include "session/SessionTokenStore.h"
#include "session/preferences/CaptionPreferences.h"
#include "support/ScriptedSession.h"
#include "SessionTestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Reads the settings file straight from disk, not through the store, so checks see what was
// persisted; if the file can't be opened the result is an empty object, where every contains check
// is false.
QJsonObject fileOf(ScriptedSession& session)
{
    QFile file(session.settings().filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Parses a case's literal into the object passed to the session as "preferences"; malformed JSON
// yields an empty object, which loads the same as the FirstLaunch case.
QJsonObject seed(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// One row of the parameterised suite: its name becomes the test-name suffix, stored is the file
// before launch, and check runs after loading.
struct PreferencesLoadCase {
    const char* name;
    const char* stored; // the settings file before the launch
    // The check gets both the loaded state and the file read back after loading, so a case can
    // tell a conversion made only in memory from one written back.
    std::function<void(const CaptionState&, const QJsonObject& file)> check;
};

// Joins the shared session fixture with gtest parameterisation; gtest builds a fresh fixture for
// each case.
class CaptionPreferencesLoadTest : public SessionTest, public ::testing::WithParamInterface<PreferencesLoadCase> {};

TEST_P(CaptionPreferencesLoadTest, LoadsAndWritesBack)
{
    // Building the ScriptedSession runs the whole load; the file is read only afterwards, so every
    // expectation describes the state after the launch's write-back.
    ScriptedSession session(QJsonObject{{QStringLiteral("preferences"), seed(GetParam().stored)}});
    const QJsonObject file = fileOf(session);
    // Every launch: "bubbleMode" false, the surface marker set.
    EXPECT_EQ(file.value("bubbleMode"), QJsonValue(false));
    // The marker is present after every launch; together with SurfaceResetOnceUnlessChosen it
    // shows a stored surface without the user-selected flag being reset to "island" and written
    // back.
    EXPECT_EQ(file.value("captionSurfaceNotchDefaultV1"), QJsonValue(true));
    // Case-specific checks run after the two common ones, against the same file snapshot.
    GetParam().check(session.state(), file);
}

// A target language of 10,000 characters.
const std::string kLongTarget =
    R"({"uiLanguage": "en", "targetLang": ")" + std::string(10'000, 'x') + R"("})";

// Every case except FirstLaunch and FirstLaunchKeepsStoredTarget seeds a "uiLanguage", which keeps
// the first-launch language repair out of the other cases.
const PreferencesLoadCase kCases[] = {
    {"FirstLaunch", "{}",
     [](const CaptionState& s, const QJsonObject& file) {
         // With no stored "uiLanguage" the launch picks "ko" and writes it back along with a
         // one-element "AppleLanguages" list.
         EXPECT_EQ(s.uiLanguage(), "ko");
         // The repair also gives the target language "Korean"; with a stored UI language, as in
         // ChosenLanguageRepairsNothing, the default is "Simplified Chinese" instead.
         EXPECT_EQ(s.targetLang(), "Korean");
         EXPECT_EQ(file.value("uiLanguage"), QJsonValue("ko"));
         EXPECT_EQ(file.value("AppleLanguages"), QJsonValue(QJsonArray{"ko"}));
         EXPECT_EQ(file.value("targetLang"), QJsonValue("Korean"));
         // The surface is written back on this launch, unlike the width level and the model
         // checked below.
         EXPECT_EQ(s.captionSurface(), "island");
         EXPECT_EQ(file.value("captionSurface"), QJsonValue("island"));
         EXPECT_EQ(s.captionWidthLevel(), "medium");
         // 0.92 is the fallback opacity, seen again in WrongTypes and after a NaN assignment in
         // the handler tests.
         EXPECT_EQ(s.captionOpacity(), 0.92);
         EXPECT_TRUE(s.autoDownloadModels());
         EXPECT_TRUE(s.useProxy());
         EXPECT_TRUE(s.localForVideo());
         EXPECT_EQ(s.localeID(), "en_US");
         EXPECT_EQ(s.model(), "gpt-5.6-luna");
         EXPECT_EQ(s.summaryConsent(), MeetingSummaryConsent::undecided);
         // The proxy URL is always the built-in base, whatever was stored; see InvalidValues.
         EXPECT_EQ(s.proxyURL(), ServiceEndpoints::serviceBaseUrl());
         EXPECT_EQ(s.status(), "준비됨"); // "就绪" in the repaired language
         // Loaded values are not written back until assigned.
         EXPECT_FALSE(file.contains("captionWidthLevel"));
         EXPECT_FALSE(file.contains("model"));
     }},
    {"FirstLaunchKeepsStoredTarget", R"({"targetLang": "Japanese"})",
     [](const CaptionState& s, const QJsonObject& file) {
         // A stored target survives the repair: only the UI language is filled in and "Japanese"
         // stays both in memory and in the file.
         EXPECT_EQ(file.value("uiLanguage"), QJsonValue("ko"));
         EXPECT_EQ(s.targetLang(), "Japanese");
         EXPECT_EQ(file.value("targetLang"), QJsonValue("Japanese"));
     }},
    {"ChosenLanguageRepairsNothing", R"({"uiLanguage": "ja"})",
     [](const CaptionState& s, const QJsonObject& file) {
         EXPECT_EQ(s.uiLanguage(), "ja");
         // Loading also switches the global lookup language, not just the property.
         EXPECT_EQ(L10n::currentUiLanguage(), "ja");
         // A stored UI language skips the repair: the target keeps its code default and no
         // "targetLang" key is written.
         EXPECT_EQ(s.targetLang(), "Simplified Chinese");
         EXPECT_FALSE(file.contains("targetLang"));
     }},
    {"LegacyLevels",
     R"({"uiLanguage": "en", "captionWidthLevel": "huge", "captionWidthFraction": 0.7, "zhFont": 16.9,
         "islandHeight": 190, "islandAutoCollapse": 5})",
     [](const CaptionState& s, const QJsonObject& file) {
         // With "huge" and a fraction of 0.7 stored, the width level loads as "large" while the
         // file keeps "huge".
         EXPECT_EQ(s.captionWidthLevel(), "large");
         // zhFont 16.9 maps to "small", whereas 23 in LegacyBoundaries maps to "large".
         EXPECT_EQ(s.captionFontLevel(), "small");
         // islandHeight 190 maps to "large"; 123.9 in LegacyBoundaries maps to "small".
         EXPECT_EQ(s.islandHeightLevel(), "large");
         // islandAutoCollapse 5 maps to "fast", while 5.5 in LegacyBoundaries already maps to
         // "medium".
         EXPECT_EQ(s.islandCollapseLevel(), "fast");
         EXPECT_EQ(file.value("captionWidthLevel"), QJsonValue("huge")); // converted in memory only
         EXPECT_EQ(file.value("zhFont"), QJsonValue(16.9));                // legacy keys stay
     }},
    {"LegacyBoundaries",
     R"({"uiLanguage": "en", "captionWidthFraction": 0.38, "zhFont": 23, "islandHeight": 123.9,
         "islandAutoCollapse": 5.5})",
     [](const CaptionState& s, const QJsonObject&) {
         // The boundary values: fraction 0.38 gives "medium", font 23 gives "large", height 123.9
         // gives "small", collapse 5.5 gives "medium".
         EXPECT_EQ(s.captionWidthLevel(), "medium");
         EXPECT_EQ(s.captionFontLevel(), "large");
         EXPECT_EQ(s.islandHeightLevel(), "small");
         EXPECT_EQ(s.islandCollapseLevel(), "medium");
     }},
    {"StoredCollapseLevelWins", R"({"uiLanguage": "en", "islandCollapseLevel": "slow", "islandAutoCollapse": 0})",
     [](const CaptionState& s, const QJsonObject&) { EXPECT_EQ(s.islandCollapseLevel(), "slow"); }},
    {"WrongTypes",
     R"({"uiLanguage": "en", "captionOpacity": "0.7", "autoDownloadModels": "no", "useProxy": 0,
         "meetingLocales": "en_US", "captionWidthFraction": "0.2", "meetingSummaryConsent": "yes",
         "compactCaptions": "true", "glossary": 42, "localForVideo": [], "islandAutoCollapse": "0"})",
     [](const CaptionState& s, const QJsonObject&) {
         // A value of the wrong JSON type counts as absent: "0.7", "no" and "true" as strings are
         // not coerced, and useProxy 0 is a number, not a bool, so each property keeps its
         // default.
         EXPECT_EQ(s.captionOpacity(), 0.92);
         EXPECT_TRUE(s.autoDownloadModels());
         EXPECT_TRUE(s.useProxy());
         // A bare string where a list is expected leaves the locales empty rather than a one-item
         // list.
         EXPECT_TRUE(s.meetingLocales().isEmpty());
         EXPECT_EQ(s.captionWidthLevel(), "medium");
         EXPECT_EQ(s.summaryConsent(), MeetingSummaryConsent::undecided);
         EXPECT_FALSE(s.compactCaptions());
         EXPECT_EQ(s.glossary(), "");
         EXPECT_TRUE(s.localForVideo());
         // The collapse seconds given as the string "0" are ignored, so the level stays at its
         // default.
         EXPECT_EQ(s.islandCollapseLevel(), "medium");
     }},
    {"InvalidValues",
     R"({"uiLanguage": "en", "captionOpacity": 0.3, "captionDisplay": "weird", "chunkLength": "tiny",
         "captionFontFamily": "Comic", "captionSurface": "floating", "captionSurfaceNotchDefaultV1": true,
         "proxyURL": "https://elsewhere.example", "autoDownloadModels": false,
         "meetingSummaryConsent": "enabled"})",
     [](const CaptionState& s, const QJsonObject&) {
         // 0.3 is raised to the lower bound 0.6; OpacityAboveRange shows 1.5 lowered to 1.0.
         EXPECT_EQ(s.captionOpacity(), 0.6);
         EXPECT_EQ(s.captionDisplay(), "weird"); // kept; readers treat it as "both"
         // Unknown chunk length and font family load unchanged, like the display mode above.
         EXPECT_EQ(s.chunkLength(), "tiny");
         EXPECT_EQ(s.captionFontFamily(), "Comic");
         // "floating" is not one of the two surfaces, so it becomes "island" even though the reset
         // marker was already stored.
         EXPECT_EQ(s.captionSurface(), "island");
         EXPECT_EQ(s.proxyURL(), ServiceEndpoints::serviceBaseUrl());
         EXPECT_FALSE(s.autoDownloadModels());
         // The consent string "enabled" maps to the enum value, and the stored false for model
         // downloads is kept.
         EXPECT_EQ(s.summaryConsent(), MeetingSummaryConsent::enabled);
     }},
    {"OpacityAboveRange", R"({"uiLanguage": "en", "captionOpacity": 1.5})",
     [](const CaptionState& s, const QJsonObject&) { EXPECT_EQ(s.captionOpacity(), 1.0); }},
    {"InvalidLocalesAreDropped",
     R"({"uiLanguage": "en", "locale": "../../etc/passwd", "meetingLocales": ["ja_JP", "../x", "en-US", "", 3]})",
     [](const CaptionState& s, const QJsonObject&) {
         // A path-like locale is rejected and the default "en_US" used.
         EXPECT_EQ(s.localeID(), "en_US");
         // A list with a non-string is no list of strings: nothing is kept.
         EXPECT_TRUE(s.meetingLocales().isEmpty());
     }},
    {"InvalidLocaleEntriesAreDropped",
     R"({"uiLanguage": "en", "locale": "de-DE", "meetingLocales": ["ja_JP", "en/../x", "en-US", "zh_Hans_CN"]})",
     [](const CaptionState& s, const QJsonObject&) {
         // A hyphenated locale is accepted as stored.
         EXPECT_EQ(s.localeID(), "de-DE");
         // Entries containing a slash or dots are dropped one by one; hyphen, underscore and
         // three-part forms all stay, in their stored order.
         EXPECT_EQ(s.meetingLocales(), QStringList({"ja_JP", "en-US", "zh_Hans_CN"}));
     }},
    {"SurfaceResetOnceUnlessChosen", R"({"uiLanguage": "en", "captionSurface": "window"})",
     [](const CaptionState& s, const QJsonObject& file) {
         // Without the user-selected flag a stored "window" is reset to "island" on disk as well.
         EXPECT_EQ(s.captionSurface(), "island");
         EXPECT_EQ(file.value("captionSurface"), QJsonValue("island"));
     }},
    {"ChosenSurfaceSurvives",
     R"({"uiLanguage": "en", "captionSurface": "window", "captionSurfaceUserSelected": true})",
     [](const CaptionState& s, const QJsonObject& file) {
         // The flag set by selecting a surface keeps "window" in memory and in the file.
         EXPECT_EQ(s.captionSurface(), "window");
         EXPECT_EQ(file.value("captionSurface"), QJsonValue("window"));
     }},
    {"ExtensionHello", R"({"uiLanguage": "en", "chromeHostLastHello": 1700000000.5, "chromeExtVersion": "1.2"})",
     [](const CaptionState& s, const QJsonObject&) {
         ASSERT_TRUE(s.extensionLastHello());
         // The hello time is stored as fractional seconds: 1700000000.5 s times 1000 gives
         // 1700000000500 ms.
         EXPECT_EQ(s.extensionLastHello()->toMSecsSinceEpoch(), 1700000000500);
         // The companion version string is read from "chromeExtVersion" unchanged.
         EXPECT_EQ(s.extensionVersion(), "1.2");
     }},
    {"NonPositiveHelloIsNone", R"({"uiLanguage": "en", "chromeHostLastHello": 0})",
     [](const CaptionState& s, const QJsonObject&) { EXPECT_FALSE(s.extensionLastHello()); }},
    // The record's header and every translation request take the loaded target language.
    {"TargetLanguageControlsBecomeSpacesAndEndsAreTrimmed",
     R"({"uiLanguage": "en", "targetLang": " Japa\u0000nese\n# header\u2028"})",
     [](const CaptionState& s, const QJsonObject&) { EXPECT_EQ(s.targetLang(), "Japa nese # header"); }},
    {"TargetLanguageIsCutAtItsBound", kLongTarget.c_str(),
     [](const CaptionState& s, const QJsonObject&) {
         // 10,000 characters are cut to the bound named by the preferences class.
         EXPECT_EQ(s.targetLang(), QString(CaptionPreferences::maxTargetLanguageCharacters, u'x'));
     }},
    {"TargetLanguageBidiControlsBecomeSpaces", R"({"uiLanguage": "en", "targetLang": "\u202eFrench\u2069\u200f"})",
     [](const CaptionState& s, const QJsonObject&) { EXPECT_EQ(s.targetLang(), "French"); }},
    {"TargetLanguageCutAtACharacter", R"({"uiLanguage": "en", "targetLang": "Deutsch \ud83d\udc4d\ud83c\udffd"})",
     [](const CaptionState& s, const QJsonObject&) { EXPECT_EQ(s.targetLang(), "Deutsch \U0001F44D\U0001F3FD"); }},
    {"TargetLanguageOfControlsOnlyIsTheDefault", R"({"uiLanguage": "en", "targetLang": "\u0000\t\u0085"})",
     [](const CaptionState& s, const QJsonObject&) { EXPECT_EQ(s.targetLang(), "Simplified Chinese"); }},
    {"LegacyTokenLeavesTheSettings", R"({"uiLanguage": "en", "sessionToken": "legacy-token-123"})",
     [](const CaptionState& s, const QJsonObject& file) {
         // A token found in the settings is still handed to the state but its key is removed from
         // the file.
         EXPECT_EQ(s.sessionToken(), "legacy-token-123");
         EXPECT_FALSE(file.contains("sessionToken"));
     }},
};

// Each case's name becomes its test name, so names must be unique and contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, CaptionPreferencesLoadTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
