// The first-run window's tiles and welcome content.
#include "foundation/L10n.h"
#include "foundation/ui/DesignTestSupport.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/LanguageChoiceTile.h"
#include "onboarding/OnboardingWelcome.h"
#include "views/SignInTile.h"

#include <QAccessible>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using design_test::colourNear;
using design_test::grab;
using design_test::pixel;

// Pixels sampled from a rendered tile, plus its accessible selected state.
struct TileLook {
    QColor edge;   // on the outline, if any
    QColor inside; // the fill
    bool selectedState = false;
};

TileLook lookOf(VTAppearanceMode mode, bool selected)
{
    // The tile is parented to the backdrop, so it is deleted with it when lookOf returns.
    design_test::Backdrop window(mode, {240, 80});
    auto* tile = new LanguageChoiceTile(QStringLiteral("English"), selected, &window);
    tile->setGeometry(10, 10, 220, 56);
    window.show();
    QApplication::processEvents();
    const QImage image = grab(&window);
    TileLook look;
    // Sampled at the tile's horizontal middle and just inside its top edge, at y 10.2, where an
    // outline would be drawn.
    look.edge = pixel(image, {10 + 110, 10.2});
    // Sampled 12 px in from the left at the vertical middle of the 56 px tile: inside the fill,
    // away from the text.
    look.inside = pixel(image, {10 + 12, 10 + 28});
    look.selectedState = QAccessible::queryAccessibleInterface(tile)->state().selected;
    return look;
}

TEST(OnboardingTilesTest, ASelectedLanguageTileDiffersInFillOutlineAndState)
{
    for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
        design_test::Backdrop reference(mode);
        const QColor base = VTColor::surfaceBase().resolve(&reference);
        const TileLook on = lookOf(mode, true);
        const TileLook off = lookOf(mode, false);
        EXPECT_TRUE(on.selectedState);
        EXPECT_FALSE(off.selectedState);
        // Fills are compared with the token composited over the base surface by design_test::over,
        // not with the raw token.
        EXPECT_TRUE(colourNear(on.inside, design_test::over(VTColor::surfaceSelected().resolve(&reference), base)));
        EXPECT_TRUE(colourNear(off.inside, design_test::over(VTColor::surfaceRaised().resolve(&reference), base)));
        // The outline is textPrimary on the selected tile only.
        EXPECT_TRUE(colourNear(on.edge, VTColor::textPrimary().resolve(&reference), 40));
        // An unselected tile's edge stays within 12 of its own fill, so no outline is visible
        // there.
        EXPECT_TRUE(colourNear(off.edge, off.inside, 12));
    }
}

TEST(OnboardingTilesTest, ASelectedLanguageTileIsSetInABolderWeight)
{
    LanguageChoiceTile tile(QStringLiteral("日本語"), false);
    // Only setSelected changes the weight. The pixel size stays 15 and the height keeps its
    // minimum.
    EXPECT_EQ(tile.titleFont().weight(), QFont::Normal);
    tile.setSelected(true);
    EXPECT_EQ(tile.titleFont().weight(), QFont::DemiBold);
    EXPECT_EQ(tile.titleFont().pixelSize(), 15);
    EXPECT_GE(tile.sizeHint().height(), LanguageChoiceTile::minimumHeight);
}

TEST(OnboardingTilesTest, TilesRunTheirActionOnlyWhileEnabled)
{
    design_test::Backdrop window(VTAppearanceMode::Light, {300, 140});
    auto* language = new LanguageChoiceTile(QStringLiteral("한국어"), false, &window);
    language->setGeometry(10, 10, 280, 56);
    auto* signIn = new SignInTile(QStringLiteral("用邮箱登录"), QStringLiteral("envelope"), &window);
    signIn->setGeometry(10, 80, 280, 44);
    // The window is activated first so that the test clicks are delivered to the tiles.
    ASSERT_TRUE(design_test::activate(&window));
    QSignalSpy languageClicks(language, &QAbstractButton::clicked);
    QSignalSpy signInClicks(signIn, &QAbstractButton::clicked);
    QTest::mouseClick(language, Qt::LeftButton);
    QTest::mouseClick(signIn, Qt::LeftButton);
    EXPECT_EQ(languageClicks.size(), 1);
    EXPECT_EQ(signInClicks.size(), 1);

    // Once disabled, further clicks add no clicked signal, so both counts stay at 1.
    language->setEnabled(false);
    signIn->setEnabled(false);
    QTest::mouseClick(language, Qt::LeftButton);
    QTest::mouseClick(signIn, Qt::LeftButton);
    EXPECT_EQ(languageClicks.size(), 1);
    EXPECT_EQ(signInClicks.size(), 1);
    EXPECT_GE(signIn->sizeHint().height(), SignInTile::minimumHeight);
    // A sign-in tile's accessible name is its title.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(signIn)->text(QAccessible::Name), QStringLiteral("用邮箱登录"));
}

TEST(OnboardingTilesTest, TheWelcomeAnnouncesItsTextsButNotTheIcon)
{
    OnboardingWelcome welcome(QStringLiteral("音频只在本机处理。"));
    welcome.resize(480, 420);
    welcome.show();
    QApplication::processEvents();
    // The icon is hidden from accessibility while the name label is not.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(welcome.icon())->state().invisible);
    EXPECT_EQ(welcome.icon()->size(), QSize(96, 96));
    EXPECT_EQ(welcome.nameLabel()->text(), QStringLiteral("Vantorel"));
    EXPECT_EQ(welcome.taglineLabel()->text(),
              QStringLiteral("给你参加的每一场线上会议加上实时翻译字幕。\nZoom、Google Meet、Teams，任何出声的应用都可以。"));
    EXPECT_EQ(welcome.privacyLabel()->text(), QStringLiteral("音频只在本机处理。"));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(welcome.nameLabel())->state().invisible);

    // The icon is the application's: an orange-red tile.
    const QColor middle = welcome.icon()->grab().toImage().pixelColor(10, 48);
    EXPECT_GT(middle.red(), 180);
    EXPECT_LT(middle.blue(), 120);
}

TEST(OnboardingTilesTest, TheProductNameIsNotLookedUpInAnyLanguage)
{
    // The language is ja only while the welcome is constructed, and is set back before any check.
    L10n::setUiLanguage(QStringLiteral("ja"));
    OnboardingWelcome welcome{QString()};
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(welcome.nameLabel()->text(), QStringLiteral("Vantorel"));
    // The tagline still differs from the zh-Hans text, so it was fixed at construction, while the
    // name label shows the same literal either way.
    EXPECT_NE(welcome.taglineLabel()->text().left(5), QStringLiteral("给你参加的"));
}

} // namespace
