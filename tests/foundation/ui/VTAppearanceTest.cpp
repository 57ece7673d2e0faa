/*
 * Checks how VTAppearance decides a widget's light or dark mode. It looks for the nearest ancestor
 * that forces a mode, and falls back to the shared system mode when none does. A forced name it
 * does not recognise reads as Light. Forcing sends a change event to widgets below, and a VTLabel
 * there recolours its palette. A label moved into a window with another mode recolours when shown
 * again. The file also checks the colour-scheme preference mapping, and how, with no portal, the
 * application palette's Window colour sets the system mode and emits systemChanged.
 */
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Counts the appearance-change notifications a widget receives.
class Listener : public QWidget {
public:
    using QWidget::QWidget;
    int changes = 0;

protected:
    // Counts only events whose type is VTAppearance::changeEventType(), then hands every event on
    // to QWidget::event so normal handling is unchanged.
    bool event(QEvent* e) override
    {
        if (e->type() == VTAppearance::changeEventType())
            ++changes;
        return QWidget::event(e);
    }
};

TEST(VTAppearanceTest, TheNearestForcingAncestorWins)
{
    QWidget window;
    auto* panel = new QWidget(&window);
    auto* leaf = new QWidget(panel);
    const VTAppearanceMode system = VTAppearance::shared().system();
    // With nothing forced anywhere up the chain, the system mode applies.
    EXPECT_EQ(VTAppearance::of(leaf), system);

    VTAppearance::force(&window, VTAppearanceMode::Dark);
    EXPECT_EQ(VTAppearance::of(leaf), VTAppearanceMode::Dark);
    VTAppearance::force(panel, VTAppearanceMode::Light);
    // The panel is nearer to the leaf than the window, so its Light beats the window's Dark, while
    // the window itself keeps Dark because forcing a child never affects its ancestors.
    EXPECT_EQ(VTAppearance::of(leaf), VTAppearanceMode::Light);
    EXPECT_EQ(VTAppearance::of(&window), VTAppearanceMode::Dark);

    // Passing nullopt clears the panel's own forcing, so the lookup continues up to the window
    // again.
    VTAppearance::force(panel, std::nullopt);
    EXPECT_EQ(VTAppearance::of(leaf), VTAppearanceMode::Dark);
    VTAppearance::force(&window, std::nullopt);
    EXPECT_EQ(VTAppearance::of(leaf), system);
}

TEST(VTAppearanceTest, AnUnknownForcedNameIsLight)
{
    QWidget window;
    auto* leaf = new QWidget(&window);
    // Sets the property directly with an unrecognised value: the result is Light, not the system
    // mode.
    window.setProperty(VTAppearance::propertyName, QStringLiteral("sepia"));
    EXPECT_EQ(VTAppearance::of(leaf), VTAppearanceMode::Light);
}

TEST(VTAppearanceTest, ForcingTellsTheWholeSubtreeAndLabelsRecolour)
{
    QWidget window;
    auto* listener = new Listener(&window);
    auto* label = new VTLabel(QStringLiteral("text"), listener);
    // Forcing Light first makes the later Dark a real change, and the baseline count is read
    // afterwards so events from this first force are not counted.
    VTAppearance::force(&window, VTAppearanceMode::Light);
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(0x1A1A1C));
    const int before = listener->changes;

    VTAppearance::force(&window, VTAppearanceMode::Dark);
    // One change of mode gives exactly one event to the child.
    EXPECT_EQ(listener->changes, before + 1);
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(0xF5F5F5));
    // Disabled text is the same colour at 0.65 opacity.
    EXPECT_NEAR(label->palette().color(QPalette::Disabled, QPalette::WindowText).alphaF(), 0.65, 0.01);
}

TEST(VTAppearanceTest, LabelsMovedIntoAnotherAppearanceRecolourWhenShown)
{
    QWidget light;
    QWidget dark;
    VTAppearance::force(&light, VTAppearanceMode::Light);
    VTAppearance::force(&dark, VTAppearanceMode::Dark);
    auto* box = new QWidget(&light);
    auto* label = new VTLabel(QStringLiteral("text"), box);
    // The box is hidden when reparented, so showing it again in the dark window must pick up the
    // dark text colour 0xF5F5F5 rather than keep the light one.
    light.show();
    box->setParent(&dark);
    dark.show();
    box->show();
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), QColor(0xF5F5F5));
}

TEST(VTAppearanceTest, ColorSchemePreferenceValues)
{
    // Only the unsigned values 1 and 2 map to a mode, and the checks below give nullopt for 0, an
    // out-of-range 7, a string and an empty QVariant.
    EXPECT_EQ(VTAppearance::fromColorScheme(QVariant(1u)), VTAppearanceMode::Dark);
    EXPECT_EQ(VTAppearance::fromColorScheme(QVariant(2u)), VTAppearanceMode::Light);
    EXPECT_EQ(VTAppearance::fromColorScheme(QVariant(0u)), std::nullopt);
    EXPECT_EQ(VTAppearance::fromColorScheme(QVariant(7u)), std::nullopt);
    EXPECT_EQ(VTAppearance::fromColorScheme(QVariant(QStringLiteral("dark"))), std::nullopt);
    EXPECT_EQ(VTAppearance::fromColorScheme(QVariant()), std::nullopt);
}

TEST(VTAppearanceTest, WithoutAPortalTheApplicationPaletteDecides)
{
    // The application palette is process-wide, so it is saved here and restored at the end.
    const QPalette original = QApplication::palette();
    QPalette light = original;
    light.setColor(QPalette::Window, QColor(0xEFEFEF));
    QApplication::setPalette(light);

    // A separate VTAppearance with no parent, not the shared one, so its reading depends only on
    // the palette set just above: Window 0xEFEFEF reads Light and 0x202020 reads Dark.
    VTAppearance appearance(nullptr);
    EXPECT_EQ(appearance.system(), VTAppearanceMode::Light);
    // The spy is attached after construction, so only the change caused by the dark palette is
    // counted.
    QSignalSpy changed(&appearance, &VTAppearance::systemChanged);

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x202020));
    QApplication::setPalette(dark);
    EXPECT_EQ(appearance.system(), VTAppearanceMode::Dark);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<VTAppearanceMode>(), VTAppearanceMode::Dark);

    QApplication::setPalette(original);
}

} // namespace
