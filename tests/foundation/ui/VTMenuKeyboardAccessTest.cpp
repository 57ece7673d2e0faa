/*
 * Checks VTMenuKeyboardAccess. It names the window holding its anchor widget "vt-menu-panel" and
 * keeps that name on the right window as the anchor moves. setPresented(true) activates that
 * window on a later turn of the event loop, once however often it is toggled, and puts the
 * keyboard focus in the window's first control.
 */
#include "DesignTestSupport.h"
#include "foundation/ui/VTMenuKeyboardAccess.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

TEST(VTMenuKeyboardAccessTest, NamesThePanelAsSoonAsItIsInside)
{
    QWidget panel;
    auto* anchor = new QWidget(&panel);
    // The anchor already sits in a window, so that window is named during construction.
    new VTMenuKeyboardAccess(anchor);
    EXPECT_EQ(panel.objectName(), QStringLiteral("vt-menu-panel"));

    // Moved into another window: that one is named, the one it left is not.
    QWidget other;
    anchor->setParent(&other);
    EXPECT_EQ(other.objectName(), QStringLiteral("vt-menu-panel"));
    // The window the anchor left loses the name.
    EXPECT_EQ(panel.objectName(), QString());

    // Made before it has a place: the identifier ends up on the panel alone.
    QWidget later;
    later.setObjectName(QStringLiteral("vt-menu-row"));
    new VTMenuKeyboardAccess(&later);
    // The anchor was its own window when made; once placed in the panel, the panel is named and
    // the anchor keeps its own name.
    later.setParent(&panel);
    EXPECT_EQ(panel.objectName(), QStringLiteral("vt-menu-panel"));
    EXPECT_EQ(later.objectName(), QStringLiteral("vt-menu-row"));
}

TEST(VTMenuKeyboardAccessTest, PresentingMakesThePanelActiveOncePerTurn)
{
    QWidget elsewhere;
    ASSERT_TRUE(design_test::activate(&elsewhere));

    QWidget panel;
    // The panel would otherwise be activated by show(), so this attribute makes the activation
    // come only from presenting.
    panel.setAttribute(Qt::WA_ShowWithoutActivating);
    auto* column = new QVBoxLayout(&panel);
    auto* field = new QLineEdit;
    column->addWidget(field);
    auto* access = new VTMenuKeyboardAccess(field);
    QSignalSpy activated(access, &VTMenuKeyboardAccess::activated);
    panel.show();

    // True, false and true within one turn collapse into a single deferred activation.
    access->setPresented(true);
    access->setPresented(false);
    access->setPresented(true);
    EXPECT_EQ(activated.count(), 0); // deferred to the next turn
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    EXPECT_EQ(activated.count(), 1);
    // Keys reach the panel's first control.
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("hi"));
    EXPECT_EQ(field->text(), QStringLiteral("hi"));
}

TEST(VTMenuKeyboardAccessTest, NotPresentedNothingHappens)
{
    QWidget panel;
    auto* access = new VTMenuKeyboardAccess(&panel);
    QSignalSpy activated(access, &VTMenuKeyboardAccess::activated);
    panel.show();
    access->setPresented(true);
    // Ending the turn not presented leaves nothing to do, and processEvents runs that turn so the
    // check sees the outcome.
    access->setPresented(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(activated.count(), 0);
}

} // namespace
