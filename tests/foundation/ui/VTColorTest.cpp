/*
 * Checks the colour tokens: each VTDynamicColor accessor's name, its lookup through
 * VTColor::named, and its dark and light RGB and alpha values. It also checks that focusRing is
 * the same object as brand, how appearance strings resolve, and that resolving against a widget
 * uses that widget's forced appearance.
 */
#include "foundation/ui/VTColor.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// One row per token: its accessor, its registered name, and the expected RGB and alpha for each
// mode, with the alpha kept apart from the RGB.
struct TokenCase {
    const VTDynamicColor& (*token)();
    const char* name;
    QRgb dark;
    double darkAlpha;
    QRgb light;
    double lightAlpha;
};

const TokenCase tokenTable[] = {
    {VTColor::surfaceBase, "vt.color.surface.base", 0x151515, 1, 0xFFFFFF, 1},
    {VTColor::surfaceRaised, "vt.color.surface.raised", 0x202123, 1, 0xF7F7F8, 1},
    {VTColor::surfaceSelected, "vt.color.surface.selected", 0xFFFFFF, 0.10, 0x000000, 0.07},
    {VTColor::textPrimary, "vt.color.text.primary", 0xF5F5F5, 1, 0x1A1A1C, 1},
    {VTColor::textSecondary, "vt.color.text.secondary", 0xA6A6A6, 1, 0x6B6B70, 1},
    {VTColor::textTertiary, "vt.color.text.tertiary", 0x8A8A8A, 1, 0x6B6B70, 1},
    {VTColor::notchBackground, "vt.color.notch.bg", 0x000000, 1, 0xFFFFFF, 1},
    {VTColor::historyInk, "vt.color.caption.history.ink", 0xFFFFFF, 1, 0x1A1A1C, 1},
    {VTColor::error, "vt.color.status.error", 0xFF6B6B, 1, 0xC62828, 1},
    {VTColor::warning, "vt.color.status.warning", 0xF5B841, 1, 0x9A6700, 1},
    {VTColor::brand, "vt.color.brand", 0xF2603D, 1, 0xC8401F, 1},
    {VTColor::brandOn, "vt.color.brand.on", 0x151515, 1, 0xFFFFFF, 1},
};

TEST(VTColorTest, EveryTokenResolvesToItsDarkAndLightValue)
{
    for (const TokenCase& c : tokenTable) {
        SCOPED_TRACE(c.name);
        const VTDynamicColor& token = c.token();
        EXPECT_EQ(token.name(), QLatin1String(c.name));
        EXPECT_EQ(VTColor::named(QLatin1String(c.name)), &token);
        const QColor dark = token.resolve(VTAppearanceMode::Dark);
        const QColor light = token.resolve(VTAppearanceMode::Light);
        // Masking with 0xFFFFFF drops the alpha byte of the QRgb, so RGB is compared exactly and
        // alpha separately below.
        EXPECT_EQ(dark.rgb() & 0xFFFFFF, c.dark);
        EXPECT_EQ(light.rgb() & 0xFFFFFF, c.light);
        // The 0.002 tolerance allows for 8-bit alpha: 0.07 × 255 = 17.85 is stored as 18, and 18 /
        // 255 ≈ 0.0706.
        EXPECT_NEAR(dark.alphaF(), c.darkAlpha, 0.002);
        EXPECT_NEAR(light.alphaF(), c.lightAlpha, 0.002);
        // Resolved colours must be in the RGB spec, not converted to another colour model.
        EXPECT_EQ(dark.spec(), QColor::Rgb);
    }
}

TEST(VTColorTest, FocusRingIsTheBrandColourItself)
{
    EXPECT_EQ(&VTColor::focusRing(), &VTColor::brand());
    // The focus colour is only an alias, with no registered name of its own.
    EXPECT_EQ(VTColor::named(QStringLiteral("vt.color.focus")), nullptr);
}

TEST(VTColorTest, AnAppearanceMatchingNeitherNameResolvesLight)
{
    EXPECT_EQ(VTColor::brand().resolve(QStringLiteral("dark")), QColor(0xF2603D));
    // Only the exact string "dark" picks the dark value; any other name, including an empty one,
    // gets the light value.
    for (const QString name : {QStringLiteral("light"), QStringLiteral("high-contrast"), QString()})
        EXPECT_EQ(VTColor::brand().resolve(name), QColor(0xC8401F)) << name.toStdString();
}

TEST(VTColorTest, ResolvesAgainstTheAppearanceOfTheDrawingWidget)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* inner = new QWidget(panel);
    VTAppearance::force(&window, VTAppearanceMode::Light);
    VTAppearance::force(panel, VTAppearanceMode::Dark);
    EXPECT_EQ(VTColor::brand().resolve(&window), QColor(0xC8401F));
    // inner forces nothing itself, so it resolves through the panel's Dark rather than the
    // window's Light.
    EXPECT_EQ(VTColor::brand().resolve(inner), QColor(0xF2603D));
}

} // namespace
