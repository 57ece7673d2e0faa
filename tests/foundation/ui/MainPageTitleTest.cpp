/*
 * Checks that MainPageTitle is a bold 24-pixel heading, uses 0xF5F5F5 text under the forced dark
 * appearance, and is exposed to accessibility as a Heading named by its text.
 */
#include "foundation/ui/MainPageTitle.h"
#include "foundation/ui/VTColor.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace {

TEST(MainPageTitleTest, BoldTwentyFourPixelHeading)
{
    MainPageTitle title(QStringLiteral("Glossary"));
    VTAppearance::force(&title, VTAppearanceMode::Dark);
    EXPECT_EQ(title.font().pixelSize(), 24);
    EXPECT_TRUE(title.font().bold());
    EXPECT_EQ(title.palette().color(QPalette::Active, QPalette::WindowText), QColor(0xF5F5F5));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&title);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Heading);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Glossary"));
}

} // namespace
