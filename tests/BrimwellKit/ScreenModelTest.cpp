// The screen model: which screen is kept after a display change, where the
// housing is (or the rectangle that stands in for it), the simulated housing,
// and the one conversion between Qt's coordinates and the kit's.
#include "BrimwellKit/QtScreenInfoSource.h"
#include "BrimwellKit/ScreenCoordinates.h"
#include "BrimwellKit/ScreenGeometry.h"
#include "BrimwellKit/ScreenIdRegistry.h"
#include "BrimwellKit/ScreenRetentionPolicy.h"
#include "BrimwellKit/SimulatedNotch.h"
#include "support/FakeScreenInfoSource.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenRetentionPolicy, TargetIdTable)
{
    using Ids = QList<int>;
    const std::optional<int> none;
    struct Case {
        std::optional<int> current;
        Ids available;
        std::optional<int> fallback;
        std::optional<int> expected;
    } cases[] = {
        {7, {3, 7}, 3, 7},          // the current screen wins over a listed fallback
        {none, {3, 5}, 5, 5},       // no current: the listed fallback
        {9, {3, 5}, 9, 3},          // neither listed: the first
        {9, {3, 5}, none, 3},
        {7, {}, 7, none},           // nothing listed: nothing, whatever else
        {none, {}, none, none},
        {5, {3, 5}, none, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenRetentionPolicy::targetID(c.current, c.available, c.fallback), c.expected)
            << "current " << c.current.value_or(-1) << " fallback " << c.fallback.value_or(-1);
    }
}

TEST(ScreenGeometry, HousingAndStandIn)
{
    // 1512 x 982 with areas 662 wide each side and a 32-high inset: the housing.
    const ScreenInfo notched = FakeScreenInfoSource::notched("eDP-1", QRectF(0, 0, 1512, 982), 188, 32);
    EXPECT_EQ(notched.auxiliaryTopLeftArea->width(), 662);
    EXPECT_EQ(ScreenGeometry::notchFrameWithMenubarAsBackup(notched), QRectF(662, 950, 188, 32));
    EXPECT_TRUE(ScreenGeometry::hasNotch(notched));

    // 1920 x 1080 with the visible frame up to 1055: a 300-wide stand-in of the strip's height.
    const ScreenInfo external = FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1920, 1080), 25);
    EXPECT_EQ(ScreenGeometry::notchFrameWithMenubarAsBackup(external), QRectF(810, 1055, 300, 25));
    EXPECT_FALSE(ScreenGeometry::hasNotch(external));
    // A visible frame that reaches the top: height 0.
    const ScreenInfo full = FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1920, 1080), 0);
    EXPECT_EQ(ScreenGeometry::notchFrameWithMenubarAsBackup(full), QRectF(810, 1080, 300, 0));
}

TEST(ScreenGeometry, HasNotchTableAndDisagreementWithTheFrame)
{
    ScreenInfo builtInInset = FakeScreenInfoSource::plain("eDP-1", QRectF(0, 0, 1512, 982), 24);
    builtInInset.topInset = 32;
    ScreenInfo builtInNoInset = builtInInset;
    builtInNoInset.topInset = 0;
    ScreenInfo externalInset = FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1920, 1080));
    externalInset.topInset = 32;
    ScreenInfo noNumber = builtInInset;
    noNumber.id.reset();
    ScreenInfo areasNoInset = FakeScreenInfoSource::notched("HDMI-2", QRectF(0, 0, 1920, 1080), 200, 30);
    areasNoInset.builtIn = false;
    areasNoInset.topInset = 0;

    struct Case {
        const char* what;
        ScreenInfo screen;
        bool hasNotch;
    } cases[] = {
        {"areas, whatever the inset", areasNoInset, true},
        {"built in with a top inset", builtInInset, true},
        {"built in without one", builtInNoInset, false},
        {"external never", externalInset, false},
        {"no number", noNumber, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScreenGeometry::hasNotch(c.screen), c.hasNotch) << c.what;

    // Built in with an inset but without areas: a housing, yet the frame is the stand-in.
    EXPECT_TRUE(ScreenGeometry::hasNotch(builtInInset));
    EXPECT_EQ(ScreenGeometry::notchFrameWithMenubarAsBackup(builtInInset), QRectF(606, 958, 300, 24));
}

TEST(ScreenGeometry, PanelFrameIsHalfTheScreenAtItsTopCentre)
{
    const ScreenInfo hdmi = FakeScreenInfoSource::plain("HDMI-1", QRectF(1512, -98, 1920, 1080), 25);
    EXPECT_EQ(ScreenGeometry::panelFrame(hdmi), QRectF(1512 + 480, -98 + 540, 960, 540));
}

TEST(ScreenCoordinates, MonitorsOfUnequalHeight)
{
    // Qt: eDP-1 1512x982 at 0,0 and HDMI-1 1920x1080 at 1512,0. The primary's bottom
    // is the reference, so the taller monitor reaches below y 0.
    const double reference = 982;
    const QRectF hdmi = ScreenCoordinates::fromQt(QRectF(1512, 0, 1920, 1080), reference);
    EXPECT_EQ(hdmi, QRectF(1512, -98, 1920, 1080));
    EXPECT_EQ(ScreenCoordinates::fromQt(QRectF(0, 0, 1512, 982), reference), QRectF(0, 0, 1512, 982));
    EXPECT_EQ(ScreenCoordinates::toQt(hdmi, reference), QRectF(1512, 0, 1920, 1080));
    // The panel of HDMI-1 lands at its top in Qt's coordinates.
    const ScreenInfo s = FakeScreenInfoSource::plain("HDMI-1", hdmi);
    EXPECT_EQ(ScreenCoordinates::toQt(ScreenGeometry::panelFrame(s), reference), QRectF(1992, 0, 960, 540));
}

TEST(ScreenIdRegistry, NumbersNamesOnceAndNotEmptyOnes)
{
    const auto a = ScreenIdRegistry::idFor("test-registry-A");
    const auto b = ScreenIdRegistry::idFor("test-registry-B");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(ScreenIdRegistry::idFor("test-registry-A"), a);
    EXPECT_FALSE(ScreenIdRegistry::idFor(QString()));
}

TEST(QtScreenInfoSource, BuiltInConnectors)
{
    for (const char* name : {"eDP-1", "LVDS1", "DSI-2"})
        EXPECT_TRUE(QtScreenInfoSource::isBuiltInConnector(name)) << name;
    for (const char* name : {"HDMI-1", "DP-1", "", "edp-1"})
        EXPECT_FALSE(QtScreenInfoSource::isBuiltInConnector(name)) << name;
}

TEST(SimulatedNotch, ParsesOverrides)
{
    struct Case {
        const char* value;
        bool valid;
        double w, h, m;
    } cases[] = {
        {"200x32", true, 200, 32, 32},
        {"200x32+40", true, 200, 32, 40},
        {" 185x24 ", true, 185, 24, 24},
        {"0x32", false, 0, 0, 0},
        {"200x", false, 0, 0, 0},
        {"200x32+", false, 0, 0, 0},
        {"-200x32", false, 0, 0, 0},
        {"wide", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto n = SimulatedNotch::parse(c.value);
        ASSERT_EQ(bool(n), c.valid) << c.value;
        if (n) {
            EXPECT_EQ(n->width, c.w) << c.value;
            EXPECT_EQ(n->height, c.h) << c.value;
            EXPECT_EQ(n->stripHeight, c.m) << c.value;
        }
    }
}

TEST(SimulatedNotch, GivesTheBuiltInScreenElseTheFirstAHousing)
{
    QList<ScreenInfo> screens = {FakeScreenInfoSource::plain("HDMI-1", QRectF(1512, -98, 1920, 1080)),
                                 FakeScreenInfoSource::plain("eDP-1", QRectF(0, 0, 1512, 982), 10)};
    SimulatedNotch{188, 32, 40}.applyTo(screens);
    EXPECT_FALSE(ScreenGeometry::hasNotch(screens[0]));
    ASSERT_TRUE(ScreenGeometry::hasNotch(screens[1]));
    EXPECT_EQ(ScreenGeometry::notchFrameWithMenubarAsBackup(screens[1]), QRectF(662, 950, 188, 32));
    EXPECT_EQ(ScreenGeometry::menubarHeight(screens[1]), 40); // at least M below the top

    QList<ScreenInfo> externals = {FakeScreenInfoSource::plain("HDMI-1", QRectF(0, 0, 1920, 1080), 50),
                                   FakeScreenInfoSource::plain("DP-1", QRectF(1920, 0, 1920, 1080))};
    SimulatedNotch{300, 25, 25}.applyTo(externals);
    EXPECT_TRUE(ScreenGeometry::hasNotch(externals[0]));
    EXPECT_EQ(ScreenGeometry::notchFrameWithMenubarAsBackup(externals[0]), QRectF(810, 1055, 300, 25));
    EXPECT_EQ(ScreenGeometry::menubarHeight(externals[0]), 50); // a deeper strip stays
    EXPECT_FALSE(ScreenGeometry::hasNotch(externals[1]));
}

} // namespace
