// The tray panel's pure rules: the status card's title and colours per state,
// where the panel opens, the hotkey footer and the meeting-language choices.
#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "shell/traypanel/HotkeyFooterText.h"
#include "shell/traypanel/MenuContent.h"
#include "shell/traypanel/StatusCardLook.h"
#include "shell/traypanel/TrayPanelPlacement.h"

#include <gtest/gtest.h>

namespace {
// An expected colour: the token is compared by address, so it must be the very object VTColor
// returns; a null token stands for no colour.
struct Colour {
    const VTDynamicColor* token;
    qreal opacity;
};
// Opacities are compared fuzzily so that values such as 0.9 or 0.35 match despite floating-point
// rounding.
bool same(const StatusCardColour& got, Colour want)
{
    return got.token == want.token && qFuzzyCompare(got.opacity, want.opacity);
}
} // namespace

TEST(StatusCardLookTest, TitleAndColoursFollowRunningAndTheWarnings)
{
    const auto& primary = VTColor::textPrimary();
    const auto& secondary = VTColor::textSecondary();
    const auto& warning = VTColor::warning();
    const auto& ink = VTColor::historyInk();
    const auto& brand = VTColor::brand();
    const auto& base = VTColor::surfaceBase();
    // One row per combination of running, stalled and silent, with the six colours of the card in
    // the order they are checked below.
    struct Case {
        bool running, stalled, silent;
        StatusCardLook::Kind kind;
        QString title;
        // The trailing underscore keeps this field apart from the title string above it.
        Colour light, glyph, title_, line, fill, background;
    };
    // When not running, both warning flags are ignored and the meter fill has no token; only
    // running with a warning flag gives the warning kind.
    const QList<Case> cases = {
        // Stopped with a warning still set: the idle look.
        {false, false, false, StatusCardLook::Kind::idle, "Vantorel", {&primary, 0.25}, {&primary, 0.25},
         {&primary, 1}, {&secondary, 1}, {nullptr, 1}, {&primary, 0.05}},
        {false, true, true, StatusCardLook::Kind::idle, "Vantorel", {&primary, 0.25}, {&primary, 0.25},
         {&primary, 1}, {&secondary, 1}, {nullptr, 1}, {&primary, 0.05}},
        {true, false, false, StatusCardLook::Kind::running, "正在听…", {&brand, 1}, {&ink, 0.9}, {&primary, 1},
         {&secondary, 1}, {&secondary, 1}, {&base, 1}},
        {true, false, true, StatusCardLook::Kind::warning, "没听到声音", {&warning, 1}, {&ink, 0.35},
         {&warning, 1}, {&warning, 1}, {&warning, 1}, {&base, 1}},
        // Both flags: the stalled title wins.
        {true, true, true, StatusCardLook::Kind::warning, "音频输入停止了：检查输出设备是否被拔掉", {&warning, 1},
         {&ink, 0.35}, {&warning, 1}, {&warning, 1}, {&warning, 1}, {&base, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.stalled << c.silent);
        const StatusCardLook look = StatusCardLook::of(c.running, c.stalled, c.silent);
        EXPECT_EQ(look.kind, c.kind);
        EXPECT_EQ(look.title, c.title);
        EXPECT_TRUE(same(look.light, c.light));
        EXPECT_TRUE(same(look.glyph, c.glyph));
        EXPECT_TRUE(same(look.titleColour, c.title_));
        EXPECT_TRUE(same(look.statusLine, c.line));
        EXPECT_TRUE(same(look.meterFill, c.fill));
        EXPECT_TRUE(same(look.background, c.background));
        // The track colour is checked only for running rows, since the idle rows define no value
        // for it.
        if (c.running)
            EXPECT_TRUE(same(look.meterTrack, {&ink, 0.15}));
    }
}

TEST(TrayPanelPlacementTest, OpensByTheIconOrTheCursorInsideTheScreen)
{
    // A 1280 by 720 screen whose work area leaves out a 24-pixel bar at the top.
    const QRect screen(0, 0, 1280, 720);
    const QRect work(0, 24, 1280, 696); // a top bar of 24
    const QSize panel(264, 500);
    struct Case {
        const char* name;
        std::optional<QRect> icon;
        QPoint cursor;
        QRect available;
        QRect expected;
    };
    // Centred example: the icon's centre x is 611, so 611 - 132 = 479, and the top is 4 below the
    // icon's bottom edge at 24, giving 28. At the right edge the panel is clamped to 1280 - 264 =
    // 1016. In the bottom bar it sits 4 above the icon, 696 - 4 - 500 = 192.
    const QList<Case> cases = {
        {"icon in a top bar: centred below it", QRect(600, 0, 24, 24), {}, work, QRect(479, 28, 264, 500)},
        {"icon at the right edge: pushed in", QRect(1256, 0, 24, 24), {}, work, QRect(1016, 28, 264, 500)},
        {"icon in a bottom bar: above it", QRect(100, 696, 24, 24), {}, QRect(0, 0, 1280, 696),
         QRect(0, 192, 264, 500)},
        {"no icon frame: at the cursor", std::nullopt, QPoint(300, 40), work, QRect(300, 45, 264, 500)},
        {"no icon, cursor low: above it", std::nullopt, QPoint(900, 700), screen, QRect(900, 196, 264, 500)},
        {"an empty icon frame counts as none", QRect(), QPoint(10, 10), screen, QRect(10, 15, 264, 500)},
        {"screen shorter than the panel: top edge kept", QRect(600, 0, 24, 24), {}, QRect(0, 24, 1280, 400),
         QRect(479, 24, 264, 500)},
    };
    // When the 400-pixel work area cannot hold the 500-pixel panel, the top edge stays at the work
    // area's top, 24, and the bottom is allowed to run past it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TrayPanelPlacement::frame(c.icon, c.cursor, panel, c.available), c.expected);
    }
}

TEST(HotkeyFooterTextTest, CombinationDoubleTapOrHowToBind)
{
    const QString combo = QStringLiteral("Ctrl+Alt+K");
    // The double-tap label goes through translation, and the footer recognises it only as that
    // translated text.
    const QString tap = trAny(QStringLiteral("双击左 Super"));
    // Any key combination gets the shortcut prefix, while the double-tap label is shown as it is,
    // and an empty shortcut gives instructions for binding the toggle command.
    EXPECT_EQ(HotkeyFooterText::of(combo, tap), QStringLiteral("快捷键：Ctrl+Alt+K"));
    EXPECT_EQ(HotkeyFooterText::of(tap, tap), QStringLiteral("双击左 Super"));
    EXPECT_EQ(HotkeyFooterText::of(QStringLiteral("Meta+Shift+C"), tap), QStringLiteral("快捷键：Meta+Shift+C"));
    EXPECT_EQ(HotkeyFooterText::of(QString(), tap), QStringLiteral("快捷键：在系统键盘设置里为 vantorel --toggle 绑定"));
}

TEST(MeetingLocaleChoicesTest, TheCurrentLocaleIsPutFirstOnlyWhenMissing)
{
    const QStringList stored{QStringLiteral("en_US"), QStringLiteral("ja_JP")};
    // A current locale that is already stored leaves the list and its order unchanged; a missing
    // one is put in front, and an empty list becomes just the current locale.
    EXPECT_EQ(MenuContent::meetingLocaleChoices(stored, QStringLiteral("ja_JP")), stored);
    EXPECT_EQ(MenuContent::meetingLocaleChoices(stored, QStringLiteral("ko_KR")),
              (QStringList{QStringLiteral("ko_KR"), QStringLiteral("en_US"), QStringLiteral("ja_JP")}));
    EXPECT_EQ(MenuContent::meetingLocaleChoices({}, QStringLiteral("en_US")), QStringList{QStringLiteral("en_US")});
}
