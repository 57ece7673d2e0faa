/*
 * Checks VTNativeSwitch, a toggle whose capsule sits right-aligned with an optional label beside
 * it. These checks cover capsule sizes per control size, width and height hints as the label
 * wraps, capsule and knob colours in every appearance, checked and enabled state, and a focus ring
 * tied to the window being active. They also cover Space toggling once per press, clicks on the
 * label or capsule, disabled behaviour, and access as a single check box. Fixture places the
 * switch at (10, 10), 160 by 40, and toBackdrop turns switch coordinates into backdrop ones for
 * pixel sampling.
 */
#include "DesignTestSupport.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace design_test;

namespace {

// A switch at a known place on a backdrop of the given appearance.
struct Fixture {
    explicit Fixture(VTAppearanceMode mode, const QString& label = QStringLiteral("Captions"))
        : backdrop(mode, {200, 60})
    {
        // The backdrop owns the switch as a child and deletes it.
        control = new VTNativeSwitch(label, &backdrop);
        control->setGeometry(10, 10, 160, 40);
    }
    // The offset must equal the origin given to setGeometry above.
    QPointF toBackdrop(QPointF p) const { return p + QPointF(10, 10); }

    Backdrop backdrop;
    VTNativeSwitch* control;
};

// Builds the key event directly so the auto-repeat flag can be set.
void pressKey(QWidget* w, Qt::Key key, bool autoRepeat = false, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, QString(), autoRepeat);
    QApplication::sendEvent(w, &press);
}

void releaseKey(QWidget* w, Qt::Key key)
{
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

TEST(VTNativeSwitchTest, CapsuleSizeFollowsTheControlSize)
{
    // Large and ExtraLarge share the 44 by 26 capsule.
    const std::pair<VTControlSize, QSizeF> cases[] = {{VTControlSize::Mini, {26, 15}},
                                                      {VTControlSize::Small, {32, 18}},
                                                      {VTControlSize::Regular, {38, 22}},
                                                      {VTControlSize::Large, {44, 26}},
                                                      {VTControlSize::ExtraLarge, {44, 26}}};
    for (const auto& [size, expected] : cases) {
        VTNativeSwitch control;
        control.setControlSize(size);
        control.resize(120, 40);
        EXPECT_EQ(control.capsuleRect().size(), expected);
        // Right-aligned 4 from the edge, centred vertically.
        EXPECT_EQ(control.capsuleRect().right(), 116);
        EXPECT_EQ(control.capsuleRect().center().y(), 20);
    }
    VTNativeSwitch fresh;
    // A switch not given a size uses Regular, 38 by 22.
    EXPECT_EQ(fresh.bodySize(), QSizeF(38, 22));
}

TEST(VTNativeSwitchTest, SizeThatFits)
{
    VTNativeSwitch unlabelled(QString{});
    // No proposal: label width + capsule + 12, at least 28 high.
    EXPECT_EQ(unlabelled.sizeHint(), QSize(38 + 12, 30));
    unlabelled.setControlSize(VTControlSize::Mini);
    EXPECT_EQ(unlabelled.sizeHint(), QSize(26 + 12, 28));

    VTNativeSwitch labelled(QStringLiteral("Show the source text above the translation"));
    const int labelWidth = qobject_cast<VTLabel*>(labelled.labelWidget())->naturalWidth();
    // With a label, the preferred width is the label's natural width plus 38 for the capsule plus
    // 12.
    EXPECT_EQ(labelled.sizeHint().width(), labelWidth + 38 + 12);
    // A narrow width wraps the label onto more lines: taller, never narrower
    // than the capsule + 8.
    EXPECT_GT(labelled.heightForWidth(120), labelled.heightForWidth(labelWidth + 50));
    // The minimum width is the capsule plus 8, 46, because the label can wrap down to nothing.
    EXPECT_EQ(labelled.minimumSizeHint().width(), 38 + 8);
    EXPECT_GE(labelled.heightForWidth(10), 28);
}

TEST(VTNativeSwitchTest, CapsuleAndKnobColoursInEveryState)
{
    struct Case {
        VTAppearanceMode mode;
        bool on;
        bool enabled;
    };
    for (const Case c : {Case{VTAppearanceMode::Light, true, true}, Case{VTAppearanceMode::Light, false, true},
                         Case{VTAppearanceMode::Light, true, false}, Case{VTAppearanceMode::Light, false, false},
                         Case{VTAppearanceMode::Dark, true, true}, Case{VTAppearanceMode::Dark, false, true},
                         Case{VTAppearanceMode::Dark, true, false}, Case{VTAppearanceMode::Dark, false, false}}) {
        SCOPED_TRACE(testing::Message() << VTAppearance::name(c.mode).toStdString() << " on=" << c.on
                                        << " enabled=" << c.enabled);
        Fixture f(c.mode);
        f.control->setChecked(c.on);
        f.control->setEnabled(c.enabled);
        const QImage image = grab(&f.backdrop);
        const QRectF capsule = f.control->capsuleRect();
        const QColor base = VTColor::surfaceBase().resolve(c.mode);
        const QColor fill = (c.on ? VTColor::textPrimary() : VTColor::textTertiary()).resolve(c.mode);
        // A disabled switch draws its capsule fill at 0.65 opacity over the backdrop.
        const qreal opacity = c.enabled ? 1.0 : 0.65;
        // The capsule beside the knob, the knob's centre, and the knob's side
        // of the capsule.
        const qreal knob = capsule.height() - 4;
        const QPointF knobCentre(c.on ? capsule.right() - 2 - knob / 2 : capsule.left() + 2 + knob / 2,
                                 capsule.center().y());
        const QPointF bare(c.on ? capsule.left() + 5 : capsule.right() - 5, capsule.center().y());
        EXPECT_TRUE(colourNear(pixel(image, f.toBackdrop(bare)), over(fill, base, opacity)));
        // The knob is painted in the backdrop colour, so its centre matches surfaceBase.
        EXPECT_TRUE(colourNear(pixel(image, f.toBackdrop(knobCentre)), base));
        // Outside the capsule: untouched backdrop.
        EXPECT_TRUE(colourNear(pixel(image, f.toBackdrop(capsule.topRight() + QPointF(2, -2))), base));
    }
}

TEST(VTNativeSwitchTest, FocusRingOnlyWhileFocusedInTheActiveWindow)
{
    Fixture f(VTAppearanceMode::Dark);
    auto* other = new QLineEdit(&f.backdrop);
    other->setGeometry(0, 55, 10, 5);
    ASSERT_TRUE(activate(&f.backdrop));
    const QRectF capsule = f.control->capsuleRect();
    // The ring is sampled 3 px above the capsule and the halo 1 px above, where the backdrop
    // colour should show.
    const QPointF ringTop = f.toBackdrop(QPointF(capsule.center().x(), capsule.top() - 3));
    const QPointF halo = f.toBackdrop(QPointF(capsule.center().x(), capsule.top() - 1));
    const QColor brand = VTColor::brand().resolve(VTAppearanceMode::Dark);
    const QColor base = VTColor::surfaceBase().resolve(VTAppearanceMode::Dark);
    const auto ringShown = [&] { return colourNear(pixel(grab(&f.backdrop), ringTop), brand, 8); };

    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ringShown());

    f.control->setFocus(Qt::TabFocusReason);
    // hasKeyboardFocus needs both the focus and an active window, as the later checks with another
    // active window show.
    ASSERT_TRUE(f.control->hasKeyboardFocus());
    EXPECT_TRUE(ringShown());
    EXPECT_TRUE(colourNear(pixel(grab(&f.backdrop), halo), base));

    // Another window becomes active: the ring goes, and comes back with it.
    QWidget elsewhere;
    ASSERT_TRUE(activate(&elsewhere));
    EXPECT_FALSE(f.control->hasKeyboardFocus());
    EXPECT_FALSE(ringShown());
    ASSERT_TRUE(activate(&f.backdrop));
    EXPECT_TRUE(f.control->hasKeyboardFocus());
    EXPECT_TRUE(ringShown());
}

TEST(VTNativeSwitchTest, SpaceTogglesOncePerPress)
{
    Fixture f(VTAppearanceMode::Light);
    ASSERT_TRUE(activate(&f.backdrop));
    f.control->setFocus(Qt::TabFocusReason);
    QSignalSpy changed(f.control, &VTNativeSwitch::changed);

    // One real press followed by three auto-repeated presses and a release gives exactly one
    // toggle, and changed carries true.
    pressKey(f.control, Qt::Key_Space);
    for (int i = 0; i < 3; ++i)
        pressKey(f.control, Qt::Key_Space, /*autoRepeat=*/true);
    releaseKey(f.control, Qt::Key_Space);
    EXPECT_TRUE(f.control->isChecked());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).toBool());

    // A complete second press toggles back off and emits again.
    QTest::keyClick(f.control, Qt::Key_Space);
    EXPECT_FALSE(f.control->isChecked());
    EXPECT_EQ(changed.count(), 2);
}

TEST(VTNativeSwitchTest, ClickingTheLabelFocusesAndToggles)
{
    Fixture f(VTAppearanceMode::Light);
    ASSERT_TRUE(activate(&f.backdrop));
    QSignalSpy changed(f.control, &VTNativeSwitch::changed);
    // The label text starts at the left edge.
    QTest::mouseClick(f.control, Qt::LeftButton, Qt::NoModifier, QPoint(8, 20));
    EXPECT_TRUE(f.control->isChecked());
    EXPECT_TRUE(f.control->hasFocus());
    EXPECT_EQ(changed.count(), 1);
    QTest::mouseClick(f.control, Qt::LeftButton, Qt::NoModifier, f.control->capsuleRect().center().toPoint());
    EXPECT_FALSE(f.control->isChecked());
    EXPECT_EQ(changed.count(), 2);
}

TEST(VTNativeSwitchTest, DisabledSwitchTakesNoFocusAndIgnoresInput)
{
    Backdrop backdrop(VTAppearanceMode::Light, {200, 120});
    auto* layout = new QVBoxLayout(&backdrop);
    auto* before = new QLineEdit;
    auto* control = new VTNativeSwitch(QStringLiteral("Off limits"));
    auto* after = new QLineEdit;
    layout->addWidget(before);
    layout->addWidget(control);
    layout->addWidget(after);
    control->setEnabled(false);
    ASSERT_TRUE(activate(&backdrop));

    control->setFocus();
    // A disabled switch refuses setFocus and is skipped by Tab, which goes from before to after.
    EXPECT_FALSE(control->hasFocus());
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());

    QSignalSpy changed(control, &VTNativeSwitch::changed);
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->capsuleRect().center().toPoint());
    // accessibilityPress reports false when disabled, and neither it nor the click changes the
    // state.
    EXPECT_FALSE(control->accessibilityPress());
    EXPECT_FALSE(control->isChecked());
    EXPECT_EQ(changed.count(), 0);
}

TEST(VTNativeSwitchTest, AccessibleAsOneCheckBoxWithItsLabel)
{
    Fixture f(VTAppearanceMode::Light, QStringLiteral("Show source text"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::CheckBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Show source text"));
    // The label is folded into the switch's name rather than exposed as an accessible child.
    EXPECT_EQ(iface->childCount(), 0);
    EXPECT_TRUE(iface->state().checkable);
    EXPECT_FALSE(iface->state().checked);

    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(f.control->isChecked());
    EXPECT_TRUE(iface->state().checked);

    f.control->setEnabled(false);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A press action on a disabled switch leaves it checked.
    EXPECT_TRUE(f.control->isChecked());
    EXPECT_TRUE(iface->state().disabled);

    // An accessible name set on the switch wins over the label's texts.
    f.control->setAccessibleName(QStringLiteral("Source"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Source"));
}

TEST(VTNativeSwitchTest, AccessibleLabelFromComposedLabelContent)
{
    {
        VTNativeSwitch control;
        auto* box = new QWidget;
        auto* column = new QVBoxLayout(box);
        column->addWidget(new VTLabel(QStringLiteral("Launch at login")));
        column->addWidget(new VTLabel(QStringLiteral("Starts quietly in the menu bar")));
        control.setLabelWidget(box);
        // The texts of labels in a composed label widget are joined with a single space, in layout
        // order.
        EXPECT_EQ(control.accessibleLabel(), QStringLiteral("Launch at login Starts quietly in the menu bar"));
    }
    {
        // An element with both a name and a value reads as its name only.
        VTNativeSwitch control;
        auto* field = new QLineEdit(QStringLiteral("value text"));
        field->setAccessibleName(QStringLiteral("Named"));
        control.setLabelWidget(field);
        // A line edit used as the label is read by its accessible name, not its text, and
        // setLabelWidget sets it to take no focus.
        EXPECT_EQ(control.accessibleLabel(), QStringLiteral("Named"));
        EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
    }
}

} // namespace
