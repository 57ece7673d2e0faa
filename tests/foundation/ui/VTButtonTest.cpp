/*
 * Renders VTButton in its Filled, Quiet, Link and Plain styles on a Backdrop of a given appearance
 * and samples pixels. These checks cover fill and label colours, dimming when pressed or disabled,
 * size hints and focus-ring radii, the rounded hit area, the Link hover underline, Space
 * activation, and the accessible role, name, selection and press action. Placed sets a button at
 * its size hint on a 200 by 80 backdrop, and fillPixel reads backdrop point (24, 40), 4 px inside
 * the button's left edge.
 */
#include "DesignTestSupport.h"
#include "foundation/ui/VTButton.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QSignalSpy>
#include <QtMath>
#include <gtest/gtest.h>

using namespace design_test;

namespace {

struct Placed {
    Placed(VTAppearanceMode mode, VTButton::Style style, const QString& text = QStringLiteral("Start"))
        : backdrop(mode, {200, 80})
    {
        button = new VTButton(style, text, &backdrop);
        // The button starts at (20, 20) at its preferred size, so the sample point at x 24 stays
        // inside the fill for any label.
        button->setGeometry(QRect(QPoint(20, 20), button->sizeHint()));
    }
    // A point inside the button's fill but off its label.
    QColor fillPixel() const { return pixel(grab(const_cast<Backdrop*>(&backdrop)), QPointF(24, 40)); }

    // The backdrop is declared before the button pointer and owns the button as a child, so the
    // button is deleted with it.
    Backdrop backdrop;
    VTButton* button;
};

TEST(VTButtonTest, FilledIsBrandUnlessActive)
{
    for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
        SCOPED_TRACE(VTAppearance::name(mode).toStdString());
        Placed p(mode, VTButton::Style::Filled);
        EXPECT_TRUE(colourNear(p.fillPixel(), VTColor::brand().resolve(mode)));
        EXPECT_EQ(p.button->labelColour(), VTColor::brandOn().resolve(mode));

        // With vtPrimaryButton set, a Filled button takes surfaceRaised for its fill and
        // textPrimary for its label in place of the brand pair.
        vtPrimaryButton(p.button, true);
        EXPECT_TRUE(colourNear(p.fillPixel(), VTColor::surfaceRaised().resolve(mode)));
        EXPECT_EQ(p.button->labelColour(), VTColor::textPrimary().resolve(mode));
    }
}

TEST(VTButtonTest, FilledDimsWhenDisabledWhetherPressedOrNot)
{
    const VTAppearanceMode mode = VTAppearanceMode::Light;
    Placed p(mode, VTButton::Style::Filled);
    const QColor base = VTColor::surfaceBase().resolve(mode);
    const QColor brand = VTColor::brand().resolve(mode);
    p.button->setDown(true);
    // Pressed and enabled, the brand fill is drawn at 0.85 opacity over the surfaceBase backdrop.
    EXPECT_TRUE(colourNear(p.fillPixel(), over(brand, base, 0.85)));
    p.button->setEnabled(false);
    // Disabled, the opacity is 0.65 whether or not the button is still down, as the next two
    // checks show.
    EXPECT_TRUE(colourNear(p.fillPixel(), over(brand, base, 0.65)));
    p.button->setDown(false);
    EXPECT_TRUE(colourNear(p.fillPixel(), over(brand, base, 0.65)));
}

TEST(VTButtonTest, QuietLooksTheSameWhenDisabled)
{
    Placed p(VTAppearanceMode::Dark, VTButton::Style::Quiet, QStringLiteral("Cancel"));
    const QImage enabled = grab(&p.backdrop);
    EXPECT_TRUE(colourNear(p.fillPixel(), VTColor::surfaceRaised().resolve(VTAppearanceMode::Dark)));
    p.button->setEnabled(false);
    // The whole backdrop image must match byte for byte, so a Quiet button draws no disabled state
    // at all.
    EXPECT_EQ(grab(&p.backdrop), enabled);
}

TEST(VTButtonTest, PaddingMinimumSizeAndFocusRingRadius)
{
    VTButton filled(VTButton::Style::Filled, QStringLiteral("Go"));
    VTButton quiet(VTButton::Style::Quiet, QStringLiteral("Go"));
    VTButton link(VTButton::Style::Link, QStringLiteral("Go"));
    VTButton plain(VTButton::Style::Plain);
    plain.setRadius(5);
    const QFontMetrics metrics(filled.font());
    // The text's width rounded up, so that the label is never drawn shortened.
    const int textWidth = qCeil(QFontMetricsF(filled.font()).horizontalAdvance(QStringLiteral("Go")));
    const QSize label(textWidth, metrics.height());
    // Filled pads the label by 32 across and 16 down, and Quiet by 20 and 12. For example, a 16 by
    // 17 label gives 48 by 33 and 36 by 29, both above the 28 by 28 floor.
    EXPECT_EQ(filled.sizeHint(), (label + QSize(32, 16)).expandedTo({28, 28}));
    EXPECT_EQ(quiet.sizeHint(), (label + QSize(20, 12)).expandedTo({28, 28}));
    // A label smaller than 28 by 28 still gets a 28 by 28 button.
    EXPECT_EQ(plain.sizeHint(), QSize(28, 28));
    // Link's padding is not pinned here, only the 28 px minimum in each direction.
    EXPECT_GE(link.sizeHint().height(), 28);
    EXPECT_GE(link.sizeHint().width(), 28);

    // Filled rings use radius 8, Quiet and Link 6, and Plain follows setRadius, here 5.
    EXPECT_EQ(filled.focusRingRadius(), 8);
    EXPECT_EQ(quiet.focusRingRadius(), 6);
    EXPECT_EQ(link.focusRingRadius(), 6);
    EXPECT_EQ(plain.focusRingRadius(), 5);
}

TEST(VTButtonTest, FilledHitAreaIsTheRoundedShape)
{
    Placed p(VTAppearanceMode::Light, VTButton::Style::Filled);
    QSignalSpy clicked(p.button, &QAbstractButton::clicked);
    // (1, 1) lies inside the widget's rectangle but outside its rounded corner, so the press must
    // not count.
    QTest::mouseClick(p.button, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1)); // outside the corner radius
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(p.button, Qt::LeftButton, Qt::NoModifier, p.button->rect().center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST(VTButtonTest, LinkUnderlinesOnlyWhileHoveredAndEnabled)
{
    Placed p(VTAppearanceMode::Light, VTButton::Style::Link, QStringLiteral("Privacy"));
    EXPECT_TRUE(colourNear(p.fillPixel(), VTColor::surfaceBase().resolve(VTAppearanceMode::Light)));
    const QImage plain = grab(&p.backdrop);
    // Sending the enter event directly sets the hover state without moving the real cursor.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(p.button, &enter);
    ASSERT_TRUE(p.button->isHovering());
    EXPECT_NE(grab(&p.backdrop), plain);

    // Disabled while still hovered. After the leave event the image is unchanged, so a disabled
    // link shows the same picture hovered or not.
    p.button->setEnabled(false);
    const QImage disabledHovered = grab(&p.backdrop);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(p.button, &leave);
    EXPECT_FALSE(p.button->isHovering());
    EXPECT_EQ(grab(&p.backdrop), disabledHovered);
}

TEST(VTButtonTest, KeyboardActivatesLikeAPushButton)
{
    Placed p(VTAppearanceMode::Light, VTButton::Style::Quiet);
    // The window must be active for keyboard focus and key events to reach the button.
    ASSERT_TRUE(activate(&p.backdrop));
    p.button->setFocus(Qt::TabFocusReason);
    QSignalSpy clicked(p.button, &QAbstractButton::clicked);
    QTest::keyClick(p.button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
}

TEST(VTButtonTest, AccessibleRoleNameAndSelection)
{
    VTButton button(VTButton::Style::Quiet, QStringLiteral("&Save"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    // The mnemonic '&' is removed from the accessible name.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Save"));
    EXPECT_FALSE(iface->state().selected);
    button.setSelected(true);
    EXPECT_TRUE(iface->state().selected);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press action can deliver the click later, so the check waits for it instead of reading
    // the count at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }));

    VTButton link(VTButton::Style::Link, QStringLiteral("Help"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&link)->role(), QAccessible::Link);
}

} // namespace
