/*
 * Tests a button that shows or hides a sidebar. Its title, tooltip and accessible name follow the
 * current visibility, and a click moves to the next visibility and emits visibilityChanged once. A
 * second test places it on a dark Backdrop and checks its object name, size, button style, focus
 * ring and drawn symbol.
 */
#include "DesignTestSupport.h"
#include "foundation/ui/VTSidebarToggle.h"

#include <QAccessible>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(VTSidebarToggleTest, TitleAndNextVisibility)
{
    struct Case {
        VTSidebarVisibility visibility;
        const char* title;
        VTSidebarVisibility next;
    };
    // Only DetailOnly reads as hidden; every other visibility shows "Hide sidebar", and a click
    // from it goes to DetailOnly.
    const Case cases[] = {{VTSidebarVisibility::DetailOnly, "Show sidebar", VTSidebarVisibility::All},
                          {VTSidebarVisibility::All, "Hide sidebar", VTSidebarVisibility::DetailOnly},
                          {VTSidebarVisibility::Automatic, "Hide sidebar", VTSidebarVisibility::DetailOnly},
                          {VTSidebarVisibility::DoubleColumn, "Hide sidebar", VTSidebarVisibility::DetailOnly}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new toggle for each case, so no case depends on an earlier click.
        VTSidebarToggle toggle(QStringLiteral("Show sidebar"), QStringLiteral("Hide sidebar"));
        toggle.setVisibility(c.visibility);
        EXPECT_EQ(toggle.title(), QLatin1String(c.title));
        EXPECT_EQ(toggle.toolTip(), QLatin1String(c.title));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&toggle)->text(QAccessible::Name), QLatin1String(c.title));

        // The spy is created after setVisibility, so only the click is counted.
        QSignalSpy changed(&toggle, &VTSidebarToggle::visibilityChanged);
        QTest::mouseClick(&toggle, Qt::LeftButton);
        EXPECT_EQ(toggle.visibility(), c.next);
        EXPECT_EQ(changed.count(), 1);
    }
}

TEST(VTSidebarToggleTest, IdentifiedPlain28Button)
{
    design_test::Backdrop backdrop(VTAppearanceMode::Dark, {48, 48});
    auto* toggle = new VTSidebarToggle(QStringLiteral("Show"), QStringLiteral("Hide"), &backdrop);
    toggle->move(10, 10);
    EXPECT_EQ(toggle->objectName(), QStringLiteral("vt-sidebar-toggle"));
    EXPECT_EQ(toggle->size(), QSize(28, 28));
    EXPECT_EQ(toggle->buttonStyle(), VTButton::Style::Plain);
    EXPECT_EQ(toggle->focusRingRadius(), 6);
    // The symbol is drawn in textPrimary on no background.
    const QImage image = design_test::grab(&backdrop);
    const QColor ink = VTColor::textPrimary().resolve(VTAppearanceMode::Dark);
    bool symbolDrawn = false;
    // Scans the toggle's 28 columns along row 24, its vertical centre; a single pixel within 40 of
    // the ink colour counts as the symbol being drawn.
    for (int x = 10; x < 38; ++x)
        symbolDrawn |= bool(design_test::colourNear(image.pixelColor(x, 24), ink, 40));
    EXPECT_TRUE(symbolDrawn);
    // The pixel at 11,11, just inside the toggle's corner, must show the backdrop's base colour,
    // so the plain style paints no background there.
    EXPECT_TRUE(design_test::colourNear(image.pixelColor(11, 11), VTColor::surfaceBase().resolve(VTAppearanceMode::Dark)));
}

} // namespace
