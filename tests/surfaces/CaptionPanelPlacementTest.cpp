// Where the desktop caption panel goes, on fake sources and screens (bottom-left coordinates).
#include "surfaces/panel/CaptionPanelPlacement.h"

#include <gtest/gtest.h>

namespace {

using namespace CaptionPanelPlacement;

// A 1440 x 900 screen whose visible frame leaves out a 25-point top bar.
const Screen kMain{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)};
// The second screen lies to the right of the main one and has no top bar; a source whose centre
// falls on it gets a panel sized from its 1920 width.
const Screen kSecond{QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)};

// Builds inputs with both screens and a width level; other fields keep their defaults, so each
// case changes only what it tests.
Inputs inputs(std::optional<QRectF> source, const QString& level = QStringLiteral("medium"))
{
    Inputs in;
    in.source = source;
    in.screens = {kMain, kSecond};
    in.widthLevel = level;
    return in;
}

TEST(CaptionPanelPlacementTest, FramesFromTheEdgeCases)
{
    struct Case {
        const char* name;
        Inputs in;
        std::optional<QRectF> frame;
    };
    auto compact = inputs(std::nullopt);
    compact.compact = true;
    auto adjustedUnforced = inputs(QRectF(120, 50, 1200, 800));
    adjustedUnforced.userAdjusted = true;
    adjustedUnforced.currentSize = QSizeF(600, 300);
    auto adjustedForced = adjustedUnforced;
    adjustedForced.force = true;
    auto noScreens = inputs(std::nullopt);
    noScreens.screens.clear();
    // Worked numbers for the cases below. Medium is half the screen, 720 of 1440, centred on the
    // source's centre x = 720, so x = 360. The bottom sits 16 above the source's bottom (50 + 16 =
    // 66), or at 28 with no source. Large on 1440 is 1152, but only 968 on a 1000-wide source, 32
    // less than the source. A bottom at −13 would give 3 and is raised to 4. On the second screen,
    // the centre 2300 gives 2300 − 960 / 2 = 1820.
    const Case cases[] = {
        {"no source: bottom centre", inputs(std::nullopt), QRectF(360, 28, 720, 220)},
        {"no source, compact", compact, QRectF(360, 28, 720, 132)},
        {"1200x800 on 1440: 720 wide, 16 above its bottom", inputs(QRectF(120, 50, 1200, 800)),
         QRectF(360, 66, 720, 220)},
        {"large on the same window: 1152", inputs(QRectF(120, 50, 1200, 800), QStringLiteral("large")),
         QRectF(144, 66, 1152, 220)},
        {"large on a 1000-wide window: 968", inputs(QRectF(220, 50, 1000, 800), QStringLiteral("large")),
         QRectF(236, 66, 968, 220)},
        {"bottom edge 13 below the visible frame: 4 above it", inputs(QRectF(120, -13, 1200, 800)),
         QRectF(360, 4, 720, 220)},
        {"far right: ends at the right edge", inputs(QRectF(1100, 50, 600, 400)) , std::nullopt},
        {"small: at least 480", inputs(std::nullopt, QStringLiteral("small")), QRectF(480, 28, 480, 220)},
        {"second screen", inputs(QRectF(1700, 100, 1200, 800)), QRectF(1820, 116, 960, 220)},
        {"adjusted, not forced: no change", adjustedUnforced, std::nullopt},
        {"adjusted, forced: to the source, the user's size", adjustedForced, QRectF(420, 66, 600, 300)},
        {"no screens", noScreens, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto frame = place(c.in);
        // rfind with position 0 is a starts-with test; that case is checked by its right edge
        // alone, not by a whole frame.
        if (std::string(c.name).rfind("far right", 0) == 0) {
            // The source's centre (1400) is on the main screen; the 720-wide panel ends at 1440.
            ASSERT_TRUE(frame);
            EXPECT_DOUBLE_EQ(frame->x() + frame->width(), 1440);
            continue;
        }
        // Checks presence first, so a missing frame fails here instead of dereferencing an empty
        // optional.
        ASSERT_EQ(frame.has_value(), c.frame.has_value());
        if (frame)
            EXPECT_EQ(*frame, *c.frame);
    }
}

TEST(CaptionPanelPlacementTest, APanelWiderThanTheVisibleFrameStartsAtItsLeftEdge)
{
    Inputs in;
    // The 400-wide screen is narrower than the 480 minimum, so the width stays 480 and the left
    // edge is put at 0 instead of being centred on the source.
    in.screens = {Screen{QRectF(0, 0, 400, 600), QRectF(0, 0, 400, 600)}};
    in.source = QRectF(50, 100, 320, 300);
    const auto frame = place(in);
    ASSERT_TRUE(frame);
    EXPECT_DOUBLE_EQ(frame->width(), 480);
    EXPECT_DOUBLE_EQ(frame->x(), 0);
}

TEST(CaptionPanelPlacementTest, SourceMovesCountFromTwentyPoints)
{
    const QRectF last(100, 100, 1000, 700);
    // Having no last frame counts as a move, so the first placement always follows the source.
    EXPECT_TRUE(sourceMoved(std::nullopt, last));
    // A shift under 20 on either axis is no move; exactly 20 is one.
    EXPECT_FALSE(sourceMoved(last, last.translated(19, 0)));
    EXPECT_FALSE(sourceMoved(last, last.translated(0, -19)));
    EXPECT_TRUE(sourceMoved(last, last.translated(20, 0)));
    EXPECT_TRUE(sourceMoved(last, last.translated(0, 25)));
    EXPECT_TRUE(sourceMoved(last, QRectF(90, 100, 1020, 700)));  // 20 wider, same centre
    EXPECT_FALSE(sourceMoved(last, QRectF(100, 100, 1000, 760))); // taller only
}

TEST(CaptionPanelPlacementTest, WidthCommandKeepsBottomAndHeight)
{
    struct Case {
        QRectF panel;
        Screen screen;
        const char* level;
        QRectF frame;
    };
    // The left edge stays unless the new width would cross the frame. 300 + 1152 passes 1440, so
    // the edge moves to 288. An edge at −50 moves to 0. On the 500-wide frame, the width is capped
    // at 500 − 24 = 476.
    const Case cases[] = {
        {QRectF(300, 40, 720, 220), kMain, "large", QRectF(288, 40, 1152, 220)},
        {QRectF(300, 40, 720, 220), kMain, "small", QRectF(300, 40, 480, 220)},
        {QRectF(-50, 40, 720, 220), kMain, "medium", QRectF(0, 40, 720, 220)},
        // A visible frame under 504 wide: the panel may be narrower than 480.
        {QRectF(10, 40, 300, 90), Screen{QRectF(0, 0, 500, 400), QRectF(0, 0, 500, 400)}, "medium",
         QRectF(10, 40, 476, 90)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(widthFrame(c.panel, c.screen, QString::fromUtf8(c.level)), c.frame) << c.level;
}

} // namespace
