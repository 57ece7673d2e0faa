// The rules that pick the caption surface, its screen and size, and the collapse level.
#include "platform/SettingsStore.h"
#include "support/TempHome.h"
#include "surfaces/rules/CaptionCollapseLevel.h"
#include "surfaces/rules/CaptionIslandLayout.h"
#include "surfaces/rules/CaptionIslandScreen.h"
#include "surfaces/rules/CaptionScreenPolicy.h"
#include "surfaces/rules/CaptionSurfaceChoice.h"
#include "surfaces/rules/CaptionSurfacePreference.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CaptionSurfacePreferenceTest, ResetsAnUnchosenSurfaceOnceAndKeepsAChosenOne)
{
    // Each store below is a separate JSON file in this temporary directory, so every case starts
    // from empty settings and nothing is left on disk afterwards.
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));

    // First launch: nothing stored.
    EXPECT_EQ(CaptionSurfacePreference::load(settings), QStringLiteral("island"));
    // The first load also writes "island" back, together with the captionSurfaceNotchDefaultV1
    // marker, and that marker is what limits the reset to once per store.
    EXPECT_EQ(settings.string(QStringLiteral("captionSurface")), QStringLiteral("island"));
    EXPECT_EQ(settings.boolean(QStringLiteral("captionSurfaceNotchDefaultV1")), true);

    // A stored "window" the user never chose: reset once; a later choice survives.
    SettingsStore unchosen(dir.filePath(QStringLiteral("unchosen.json")));
    unchosen.setValue(QStringLiteral("captionSurface"), QStringLiteral("window"));
    EXPECT_EQ(CaptionSurfacePreference::load(unchosen), QStringLiteral("island"));
    // The load above has already replaced the stored word with "island", so "window" is written
    // again, this time with the user-selected flag; the two loads that follow must both keep it,
    // which shows the marker does not undo a later choice.
    unchosen.setValue(QStringLiteral("captionSurface"), QStringLiteral("window"));
    unchosen.setValue(QStringLiteral("captionSurfaceUserSelected"), true);
    EXPECT_EQ(CaptionSurfacePreference::load(unchosen), QStringLiteral("window"));
    EXPECT_EQ(CaptionSurfacePreference::load(unchosen), QStringLiteral("window"));

    // A stored "window" the user chose: kept on the first call too.
    SettingsStore chosen(dir.filePath(QStringLiteral("chosen.json")));
    chosen.setValue(QStringLiteral("captionSurface"), QStringLiteral("window"));
    chosen.setValue(QStringLiteral("captionSurfaceUserSelected"), true);
    EXPECT_EQ(CaptionSurfacePreference::load(chosen), QStringLiteral("window"));

    // After the marker, any stored word is returned as it is (not validated).
    chosen.setValue(QStringLiteral("captionSurface"), QStringLiteral("Island"));
    // The capitalised "Island" comes back unchanged, even though CaptionSurfaceChoice below counts
    // only the lowercase word as the island.
    EXPECT_EQ(CaptionSurfacePreference::load(chosen), QStringLiteral("Island"));
}

TEST(CaptionSurfaceChoiceTest, OnlyExactlyIslandInMeetingModeUsesTheIsland)
{
    struct Case {
        EffectiveMode mode;
        const char* surface;
        bool island;
    };
    // The match is exact and depends on the mode: "Island", an empty string and "window" in
    // meeting mode, and "island" in video mode, all give false.
    const Case cases[] = {
        {EffectiveMode::meeting, "island", true}, {EffectiveMode::meeting, "Island", false},
        {EffectiveMode::meeting, "", false},      {EffectiveMode::meeting, "window", false},
        {EffectiveMode::video, "island", false},
    };
    // Streaming c.surface after the check names the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(CaptionSurfaceChoice::usesIsland(c.mode, QString::fromUtf8(c.surface)), c.island) << c.surface;
}

TEST(CaptionScreenPolicyTest, IslandIndexPrefersTheBuiltInScreenWithAHousing)
{
    using D = CaptionScreenPolicy::Display;
    // In these lists index 1 is returned only when that entry has both flags set; every other
    // non-empty list gives index 0, and an empty list gives no index.
    EXPECT_EQ(CaptionScreenPolicy::islandIndex({D{false, false}, D{true, true}}), 1);
    EXPECT_EQ(CaptionScreenPolicy::islandIndex({D{false, false}, D{true, false}}), 0);
    EXPECT_EQ(CaptionScreenPolicy::islandIndex({D{false, true}, D{false, false}}), 0);
    EXPECT_EQ(CaptionScreenPolicy::islandIndex({D{false, true}, D{true, true}}), 1);
    EXPECT_EQ(CaptionScreenPolicy::islandIndex({}), std::nullopt);
}

TEST(CaptionScreenPolicyTest, NotchWidthIsTheGapBetweenTheTopAreas)
{
    struct Case {
        std::optional<QRectF> left, right;
        double width;
    };
    // The width is the right area's left edge minus the left area's right edge, 850 − 662 = 188; a
    // 1-wide area, a missing area or a gap of 8 gives 0, while a gap of 9 is kept as 9.
    const Case cases[] = {
        {QRectF(0, 0, 662, 32), QRectF(850, 0, 662, 32), 188},
        {QRectF(0, 0, 1, 32), QRectF(850, 0, 662, 32), 0},  // an area 1 point wide
        {QRectF(0, 0, 662, 32), QRectF(850, 0, 1, 32), 0},
        {QRectF(0, 0, 100, 32), QRectF(108, 0, 100, 32), 0}, // a gap of exactly 8
        {QRectF(0, 0, 100, 32), QRectF(109, 0, 100, 32), 9},
        {std::nullopt, QRectF(850, 0, 662, 32), 0},
        {QRectF(0, 0, 662, 32), std::nullopt, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CaptionScreenPolicy::notchWidth(c.left, c.right), c.width);
}

TEST(CaptionIslandScreenTest, SelectsOverTheKitsScreens)
{
    ScreenInfo external;
    external.name = QStringLiteral("HDMI-1");
    ScreenInfo builtInWithHousing;
    builtInWithHousing.name = QStringLiteral("eDP-1");
    builtInWithHousing.builtIn = true;
    builtInWithHousing.auxiliaryTopLeftArea = QRectF(0, 950, 662, 32);
    builtInWithHousing.auxiliaryTopRightArea = QRectF(850, 950, 662, 32);
    ScreenInfo builtInPlain;
    builtInPlain.name = QStringLiteral("eDP-1");
    builtInPlain.builtIn = true;
    ScreenInfo builtInInset = builtInPlain;
    builtInInset.topInset = 32;

    // Housing areas beside the top of the built-in screen let eDP-1 win, even though the external
    // screen is listed first.
    EXPECT_EQ(CaptionIslandScreen::selected({external, builtInWithHousing})->name, QStringLiteral("eDP-1"));
    // A built-in screen with neither areas nor an inset loses, and the first screen in the list,
    // HDMI-1, is returned.
    EXPECT_EQ(CaptionIslandScreen::selected({external, builtInPlain})->name, QStringLiteral("HDMI-1"));
    // A top inset of 32 on its own is enough for the built-in screen to be chosen.
    EXPECT_EQ(CaptionIslandScreen::selected({external, builtInInset})->name, QStringLiteral("eDP-1"));
    EXPECT_FALSE(CaptionIslandScreen::selected({}).has_value());
    // isBuiltIn agrees with the builtIn flag set on each test screen.
    EXPECT_TRUE(CaptionIslandScreen::isBuiltIn(builtInPlain));
    EXPECT_FALSE(CaptionIslandScreen::isBuiltIn(external));
}

TEST(CaptionIslandLayoutTest, ContentWidthFollowsTheScreenWidthOnly)
{
    struct Case {
        double screenWidth;
        double contentWidth;
    };
    // Below 1440 most expected widths fit 0.4 × screen width − 30 (1280 gives 482, 1439 gives
    // 545.6); from 1440 upward they stay at 530; 1000 and 430 expect 390 and 384; a 10-wide screen
    // expects 1 − 30.
    const Case cases[] = {{1512, 530}, {1280, 482}, {1000, 390}, {1440, 530}, {1439, 545.6},
                          {430, 384}, {10, 1 - 30}};
    for (const Case& c : cases) {
        // Both fractions expect the same width, so the fraction must not change the width, and the
        // height passed in, 120, must come back as it is.
        for (const double fraction : {0.4, 0.9}) {
            const QSizeF size = CaptionIslandLayout::notchContentSize(QRectF(0, 0, c.screenWidth, 900), fraction, 120);
            EXPECT_NEAR(size.width(), c.contentWidth, 1e-9) << c.screenWidth;
            EXPECT_DOUBLE_EQ(size.height(), 120);
        }
    }
}

TEST(CaptionCollapseLevelTest, StoredLevelWinsElseTheOlderSecondsDecide)
{
    using L = CaptionCollapseLevel;
    struct Case {
        std::optional<QString> level;
        std::optional<double> seconds;
        L expected;
    };
    // A known stored name wins and is matched without regard to case ("Fast" gives fast). An
    // unknown name such as "quick" falls through to the seconds, where 20 gives slow. With no
    // stored name, 5 gives fast, 5.5 medium, 13 slow, 0 or a negative value off, and no seconds at
    // all gives medium.
    const Case cases[] = {
        {std::nullopt, 5, L::fast},       {std::nullopt, 5.5, L::medium}, {std::nullopt, 13, L::slow},
        {std::nullopt, 0, L::off},        {std::nullopt, -3, L::off},     {std::nullopt, std::nullopt, L::medium},
        {QStringLiteral("quick"), 20, L::slow}, {QStringLiteral("off"), 20, L::off},
        {QStringLiteral("Fast"), 1, L::fast},   {QStringLiteral("slow"), std::nullopt, L::slow},
    };
    // The message prints "-" for a missing level and -99 for missing seconds, so each failing row
    // can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(CaptionAppearance::storedCollapseLevel(c.level, c.seconds), c.expected)
            << c.level.value_or(QStringLiteral("-")).toStdString() << " " << c.seconds.value_or(-99);
    // Converting each of the four levels to its raw value and back must give the same level.
    for (const L level : {L::off, L::fast, L::medium, L::slow})
        EXPECT_EQ(CaptionCollapse::fromRawValue(CaptionCollapse::rawValue(level)), level);
}

} // namespace
