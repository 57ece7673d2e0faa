// Without a tray host that publishes colours, tray icons take the primary text
// colour of the appearance and follow it.
#include "foundation/ui/VTColor.h"
#include "shell/BrandIcons.h"
#include "shell/TrayIconTint.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TEST(TrayIconTintTest, FollowsTheAppearanceWithoutATrayHost)
{
    const QPalette original = QApplication::palette();
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xEFEFEF));
    QApplication::setPalette(light);

    VTAppearance appearance(nullptr);
    TrayIconTint tint(appearance, nullptr);
    EXPECT_EQ(tint.color(), VTColor::textPrimary().light());
    QSignalSpy changes(&tint, &TrayIconTint::changed);

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x202020));
    QApplication::setPalette(dark);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(tint.color(), VTColor::textPrimary().dark());
    EXPECT_EQ(changes.at(0).at(0).value<QColor>(), VTColor::textPrimary().dark());

    QApplication::setPalette(dark); // no change, no signal
    EXPECT_EQ(changes.count(), 1);
    QApplication::setPalette(original);
}

TEST(TrayIconTintTest, TemplatesDrawInTheSharedTint)
{
    const QColor ink = TrayIconTint::shared().color();
    const QImage image = BrandIcons::templates().value(CaptionMenuStatus::running).pixmap(QSize(36, 36)).toImage();
    const QColor centre = image.pixelColor(18, 30); // the stem below the bars
    EXPECT_EQ(centre.rgb() & 0xFFFFFF, ink.rgb() & 0xFFFFFF);
}

} // namespace
