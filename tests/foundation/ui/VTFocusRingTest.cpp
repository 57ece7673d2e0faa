/*
 * Checks VTFocusRing and VTFocusOutline by sampling pixels around controls on a Backdrop. The
 * brand-coloured ring appears only when focus came from the keyboard or a non-modifier key was
 * pressed since. A click hides it, except on text fields, and it also hides while the window is
 * inactive. The ring follows its control when a container moves, focus scrolls a control into
 * view, and an outline can be turned on directly. RingPlaced sets two Quiet buttons side by side
 * and watches the area above the first one's top edge.
 */
#include "DesignTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTFocusRing.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace design_test;

namespace {

// Two buttons on a backdrop; the ring of `first` is checked above its top edge.
struct RingPlaced {
    // The mode is stored so ringShown can resolve the brand colour, and it is declared before
    // backdrop so the initialiser order matches.
    explicit RingPlaced(VTAppearanceMode mode) : mode(mode), backdrop(mode, {220, 100})
    {
        first = new VTButton(VTButton::Style::Quiet, QStringLiteral("First"), &backdrop);
        first->setGeometry(20, 20, 80, 30);
        second = new VTButton(VTButton::Style::Quiet, QStringLiteral("Second"), &backdrop);
        second->setGeometry(120, 20, 80, 30);
    }
    // The 2 px brand ring runs 2 to 4 px outside the edge; the halo 0 to 6.
    QColor ringPixel() { return pixel(grab(&backdrop), QPointF(60, 20 - 3)); }
    QColor haloPixel() { return pixel(grab(&backdrop), QPointF(60, 20 - 5)); }
    // A tolerance of 8 allows for antialiasing at the ring's curve.
    bool ringShown() { return colourNear(ringPixel(), VTColor::brand().resolve(mode), 8); }

    VTAppearanceMode mode;
    Backdrop backdrop;
    VTButton* first;
    VTButton* second;
};

TEST(VTFocusRingTest, DrawnAroundTheKeyboardFocusOnly)
{
    for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
        SCOPED_TRACE(VTAppearance::name(mode).toStdString());
        RingPlaced p(mode);
        ASSERT_TRUE(activate(&p.backdrop));
        p.second->setFocus(Qt::TabFocusReason);
        // The second button has a ring, but the sample area belongs to the first, so nothing shows
        // there.
        EXPECT_FALSE(p.ringShown());

        p.first->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(p.ringShown());
        EXPECT_TRUE(colourNear(p.haloPixel(), VTColor::surfaceBase().resolve(mode)));
        EXPECT_TRUE(VTFocusRing::of(p.first)->isShowing());

        // Tabbing away removes the ring at once.
        QTest::keyClick(p.first, Qt::Key_Tab);
        ASSERT_TRUE(p.second->hasFocus());
        EXPECT_FALSE(p.ringShown());
        EXPECT_FALSE(VTFocusRing::of(p.first)->isShowing());
    }
}

TEST(VTFocusRingTest, AClickHidesTheRingUntilTheNextKeyWhileTextFieldsKeepTheirs)
{
    RingPlaced p(VTAppearanceMode::Light);
    auto* field = new QLineEdit(&p.backdrop);
    field->setGeometry(20, 60, 80, 24);
    VTFocusRing::attach(field, 6);
    ASSERT_TRUE(activate(&p.backdrop));
    const auto showing = [](QWidget* w) { return VTFocusRing::of(w)->isShowing(); };

    // Focus that no key brought (the window's first focus, a program's) draws no ring.
    p.first->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_FALSE(showing(p.first));
    EXPECT_FALSE(p.ringShown());
    // A modifier key alone does not count as keyboard use, but F5 does.
    QTest::keyClick(p.first, Qt::Key_Shift);
    EXPECT_FALSE(showing(p.first)) << "a modifier alone is no keyboard use";
    QTest::keyClick(p.first, Qt::Key_F5);
    EXPECT_TRUE(p.ringShown());

    // A click elsewhere leaves the focus where it was, without its ring.
    QTest::mouseClick(&p.backdrop, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(p.first->hasFocus());
    EXPECT_FALSE(showing(p.first));
    EXPECT_FALSE(p.ringShown());

    // Tab shows it again, on the control it reaches.
    QTest::keyClick(p.first, Qt::Key_Tab);
    ASSERT_TRUE(p.second->hasFocus());
    EXPECT_TRUE(showing(p.second));

    // A clicked text field shows where the typing goes; a clicked button does not.
    QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_TRUE(field->hasFocus());
    EXPECT_TRUE(showing(field));
    // Focus given to a button with the mouse reason shows no ring, unlike the clicked text field.
    p.first->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(showing(p.first));
}

TEST(VTFocusRingTest, HiddenWhileTheWindowIsInactive)
{
    RingPlaced p(VTAppearanceMode::Light);
    ASSERT_TRUE(activate(&p.backdrop));
    p.second->setFocus(Qt::TabFocusReason);
    // Backtab counts as keyboard focus just as Tab does.
    p.first->setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(p.ringShown());

    QWidget other;
    // Activating another window makes the backdrop inactive, which hides the ring without moving
    // the focus.
    ASSERT_TRUE(activate(&other));
    EXPECT_FALSE(p.ringShown());
    ASSERT_TRUE(activate(&p.backdrop));
    EXPECT_TRUE(p.ringShown());
}

TEST(VTFocusRingTest, FollowsTheControlWhenItsContainerMoves)
{
    Backdrop backdrop(VTAppearanceMode::Light, {240, 120});
    auto* box = new QWidget(&backdrop);
    box->setGeometry(0, 0, 240, 120);
    auto* button = new VTButton(VTButton::Style::Filled, QStringLiteral("Go"), box);
    button->setGeometry(20, 20, 60, 30);
    ASSERT_TRUE(activate(&backdrop));
    // The window focused the button on opening; a key shows where.
    ASSERT_TRUE(button->hasFocus());
    QTest::keyClick(button, Qt::Key_F5);
    const QColor brand = VTColor::brand().resolve(VTAppearanceMode::Light);
    // (50, 17) is 3 px above the button's top edge in backdrop coordinates.
    EXPECT_TRUE(colourNear(pixel(grab(&backdrop), QPointF(50, 17)), brand, 8));

    box->move(40, 50);
    // The box moved by (40, 50), so the ring's point moves to (90, 67), and the old spot must
    // return to the backdrop colour with no ring left behind.
    EXPECT_TRUE(colourNear(pixel(grab(&backdrop), QPointF(90, 67)), brand, 8));
    EXPECT_TRUE(colourNear(pixel(grab(&backdrop), QPointF(50, 17)), VTColor::surfaceBase().resolve(VTAppearanceMode::Light)));
}

TEST(VTFocusRingTest, FocusScrollsTheControlIntoView)
{
    QScrollArea area;
    area.resize(200, 120);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* top = new QLineEdit;
    column->addWidget(top);
    // 800 px of space pushes the button far below the 120 px high viewport.
    column->addSpacing(800);
    auto* button = new VTButton(VTButton::Style::Quiet, QStringLiteral("Far below"));
    column->addWidget(button);
    area.setWidget(content);
    ASSERT_TRUE(activate(&area));
    ASSERT_EQ(area.verticalScrollBar()->value(), 0);

    button->setFocus(Qt::OtherFocusReason);
    // The scroll happens after the focus change, so the check waits, then requires the whole
    // button inside the viewport.
    ASSERT_TRUE(QTest::qWaitFor([&] { return area.verticalScrollBar()->value() > 0; }));
    const QRect inViewport(button->mapTo(area.viewport(), QPoint(0, 0)), button->size());
    EXPECT_TRUE(area.viewport()->rect().contains(inViewport)) << inViewport.y();
}

TEST(VTFocusRingTest, OutlineCanBeShownDirectly)
{
    Backdrop backdrop(VTAppearanceMode::Dark, {120, 80});
    auto* field = new QWidget(&backdrop);
    field->setGeometry(30, 30, 60, 20);
    // The outline is placed in the field's parent, not in the field, and extends 6 px past each
    // side: 30 − 6 = 24, and 60 + 12 = 72 by 20 + 12 = 32.
    auto* outline = new VTFocusOutline(field, 4, true);
    EXPECT_EQ(outline->parentWidget(), &backdrop);
    EXPECT_EQ(outline->geometry(), QRect(24, 24, 72, 32));
    EXPECT_TRUE(colourNear(pixel(grab(&backdrop), QPointF(60, 27)), VTColor::brand().resolve(VTAppearanceMode::Dark), 8));
    // setActive(false) clears the outline, leaving the backdrop colour 3 px above the field.
    outline->setActive(false);
    EXPECT_TRUE(colourNear(pixel(grab(&backdrop), QPointF(60, 27)), VTColor::surfaceBase().resolve(VTAppearanceMode::Dark)));

    // An outline made before its control has a place appears once it has one.
    auto* later = new QWidget;
    // Made while the control has no parent; the outline appears once the control is given a
    // parent, a geometry and is shown.
    new VTFocusOutline(later, 4, true);
    later->setParent(&backdrop);
    later->setGeometry(30, 30, 60, 20);
    later->show();
    EXPECT_TRUE(colourNear(pixel(grab(&backdrop), QPointF(60, 27)), VTColor::brand().resolve(VTAppearanceMode::Dark), 8));
}

} // namespace
