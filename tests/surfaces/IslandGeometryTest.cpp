// The island's numbers: the open content height for every kind of session
// state, the notch-kit window and the panel-drawn island on real screen
// shapes, the level bars and the collapse delays.
#include "support/FakeScreenInfoSource.h"
#include "surfaces/rules/IslandGeometry.h"

#include <gtest/gtest.h>

namespace {

using IslandGeometry::HeightInputs;

TEST(IslandGeometryTest, ContentHeightFollowsFontDisplayBannerAndRows)
{
    struct Case {
        const char* font;
        const char* display;
        bool blocked;
        int rows;
        bool pending;
        double height;
    };
    // For medium and "both", 0 or 1 rows give 86 and each further row adds 29 (115 for 2, 144 for
    // 3); a pending text counts as one more row, so 1 row plus pending is also 115.
    const Case cases[] = {
        {"medium", "both", false, 0, false, 86},
        {"medium", "both", false, 1, false, 86},
        {"medium", "both", false, 0, true, 86},     // the pending text is a row
        {"medium", "both", false, 1, true, 115},
        {"medium", "both", false, 2, false, 115},
        {"medium", "both", false, 3, false, 144},
        {"medium", "both", false, 9, false, 144},   // two further rows at most
        {"small", "both", false, 4, false, 148.8333},
        {"small", "both", false, 9, true, 148.8333},
        {"large", "both", false, 1, false, 117.1111},
        {"large", "both", false, 6, false, 117.1111},
        {"large", "both", true, 3, false, 153},     // 157.1 clamped
        {"medium", "both", true, 5, false, 126},    // banner or pause: the newest row only
        {"medium", "source", false, 4, false, 125},
        {"medium", "source", false, 9, false, 125},
        {"medium", "translation", false, 4, false, 151},
        {"small", "source", false, 0, false, 64},   // 34.3 clamped
        {"bogus", "anything", false, 2, false, 115}, // unknown values: medium, both
    };
    for (const Case& c : cases) {
        HeightInputs in;
        in.fontLevel = QString::fromLatin1(c.font);
        in.display = QString::fromLatin1(c.display);
        in.blocked = c.blocked;
        in.rows = c.rows;
        in.pending = c.pending;
        // The 0.001 tolerance is needed because the small and large heights in the table are
        // rounded to four decimals.
        EXPECT_NEAR(IslandGeometry::contentHeight(in), c.height, 0.001)
            << c.font << " " << c.display << " blocked " << c.blocked << " rows " << c.rows << " pending " << c.pending;
    }
}

// A screen with a housing `housing` wide in a strip `strip` high (the housing
// itself `inset` high), as VANTOREL_SIMULATED_NOTCH gives one.
ScreenInfo housed(double width, double height, double housing, double inset, double strip)
{
    // The visible frame loses the strip at the top: housed(1512, 982, 185, 32, 37) gives a visible
    // frame 1512 × 945.
    ScreenInfo s = FakeScreenInfoSource::notched("eDP-1", QRectF(0, 0, width, height), housing, inset);
    s.visibleFrame = QRectF(0, 0, width, height - strip);
    return s;
}

TEST(IslandGeometryTest, KitWindowOpenAndCollapsed)
{
    const ScreenInfo plain = FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1920, 1080));
    const ScreenInfo notched = housed(1512, 982, 185, 32, 37);
    struct Case {
        const char* what;
        ScreenInfo screen;
        bool open;
        QRectF frame; // bottom-left coordinates: y is the bottom edge
    };
    // Every frame is centred: (1920 − 560) / 2 = 680 and (1920 − 240) / 2 = 840. On the plain
    // screen the top edge is at 1072, 8 below the top at 1080, while the housed windows reach 982,
    // the screen's top. The housed pill is the 185 housing plus 240, which gives 425 centred at
    // 543.5.
    const Case cases[] = {
        {"1920 x 1080 open", plain, true, QRectF(680, 1072 - 109, 560, 109)},
        {"1920 x 1080 pill", plain, false, QRectF(840, 1072 - 35, 240, 35)},
        {"1512 housed open", notched, true, QRectF(476, 982 - 138, 560, 138)},
        {"1512 housed pill", notched, false, QRectF(543.5, 982 - 64, 425, 64)},
    };
    for (const Case& c : cases) {
        // The content height is 86; the open plain window is 109 tall, 23 more.
        const QSizeF content = IslandGeometry::contentSize(c.open, c.screen.frame,
                                                           IslandGeometry::notchWidth(c.screen), 86);
        EXPECT_EQ(IslandGeometry::kitWindowFrame(c.screen, content), c.frame) << c.what;
    }
    EXPECT_TRUE(IslandGeometry::hasHousing(notched));
    EXPECT_FALSE(IslandGeometry::hasHousing(plain));
    EXPECT_DOUBLE_EQ(IslandGeometry::notchWidth(notched), 185);
}

TEST(IslandGeometryTest, PanelDrawnIslandFrames)
{
    // Built-in 1512 with a 200-wide gap between the areas beside the housing, 37-high strip.
    const ScreenInfo builtIn = housed(1512, 982, 200, 32, 37);
    const ScreenInfo external = FakeScreenInfoSource::plain("DP-2", QRectF(0, 0, 2560, 1440), 25);
    // The built-in frames have their top at 945, which is 982 less the 37 strip. The closed island
    // spans the 200 gap plus 240, giving 440 at (1512 − 440) / 2 = 536, while the open one stays
    // 560 wide. On the 2560 screen the pill sits at (2560 − 240) / 2 = 1160 with its top at 1432.
    EXPECT_EQ(IslandGeometry::panelIslandFrame(builtIn, false, 86), QRectF(536, 945 - 35, 440, 35));
    EXPECT_EQ(IslandGeometry::panelIslandFrame(builtIn, true, 86), QRectF(476, 945 - 109, 560, 109));
    EXPECT_EQ(IslandGeometry::panelIslandFrame(external, false, 86), QRectF(1160, 1432 - 35, 240, 35));
    // With no screen the result is an empty QRectF.
    EXPECT_EQ(IslandGeometry::panelIslandFrame(std::nullopt, true, 86), QRectF());
}

TEST(IslandGeometryTest, LevelBarsAndCollapseDelays)
{
    const auto silent = IslandGeometry::bars(0);
    const auto loud = IslandGeometry::bars(1);
    // Silent bars are 5, 4, 5 high at 138/255 opacity. Loud bars are 12, 14, 12, with the taller
    // middle bar the dimmer one.
    const double heights0[] = {5, 4, 5};
    const double heights1[] = {12, 14, 12};
    const double opacities1[] = {0.9, 0.78, 0.9};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(silent[size_t(i)].height, heights0[i]);
        EXPECT_DOUBLE_EQ(silent[size_t(i)].opacity, 138.0 / 255.0);
        EXPECT_DOUBLE_EQ(loud[size_t(i)].height, heights1[i]);
        EXPECT_NEAR(loud[size_t(i)].opacity, opacities1[i], 1e-12);
    }

    using namespace std::chrono_literals;
    EXPECT_EQ(IslandGeometry::collapseDelay("off"), std::nullopt);
    EXPECT_EQ(IslandGeometry::collapseDelay("fast"), 4000ms);
    EXPECT_EQ(IslandGeometry::collapseDelay("medium"), 8000ms);
    EXPECT_EQ(IslandGeometry::collapseDelay("slow"), 16000ms);
    // The names are matched with case, so "Slow" and the empty string fall back to medium's 8 s,
    // while "off" gives no delay at all.
    EXPECT_EQ(IslandGeometry::collapseDelay("Slow"), 8000ms);
    EXPECT_EQ(IslandGeometry::collapseDelay(""), 8000ms);
}

} // namespace
