// Qt's own controls inside a forced appearance draw with the design system's
// palette: dark fields with light text in dark, and the reverse in light.
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTPalette.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Pairs a name, used in failure traces, with a factory that builds one stock Qt control as a child
// of the given parent, so the parent owns and deletes it.
struct Control {
    const char* name;
    std::function<QWidget*(QWidget*)> make;
};

// One entry for each kind of stock control checked; an entry added here is checked in both modes
// by the first test.
const Control controls[] = {
    {"combo box", [](QWidget* p) { auto* c = new QComboBox(p); c->addItems({QStringLiteral("a"), QStringLiteral("b")}); return c; }},
    {"line edit", [](QWidget* p) { return new QLineEdit(QStringLiteral("text"), p); }},
    {"text edit", [](QWidget* p) { return new QTextEdit(p); }},
    {"plain text edit", [](QWidget* p) { return new QPlainTextEdit(p); }},
    {"spin box", [](QWidget* p) { return new QSpinBox(p); }},
    {"check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("check"), p); }},
    {"scroll bar", [](QWidget* p) { return new QScrollBar(Qt::Vertical, p); }},
};

// Field colour dark and text light under dark; the reverse under light; the
// text always readable on its field.
void expectFollows(const QPalette& palette, VTAppearanceMode mode, const std::string& what)
{
    // Tags every failure below with the control and mode, for example "spin box in dark", because
    // one call checks many roles.
    SCOPED_TRACE(what + (mode == VTAppearanceMode::Dark ? " in dark" : " in light"));
    // Only the Active and Inactive groups get the fixed bounds; Disabled is checked after the loop
    // with relative rules instead.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        const QColor base = palette.color(group, QPalette::Base);
        const QColor text = palette.color(group, QPalette::Text);
        const QColor window = palette.color(group, QPalette::Window);
        const QColor windowText = palette.color(group, QPalette::WindowText);
        const QColor buttonText = palette.color(group, QPalette::ButtonText);
        if (mode == VTAppearanceMode::Dark) {
            // Lightness is QColor's HSL lightness in 0..255. Under 60 counts as dark and over 200
            // as light, and the wide gap makes a token that is only nearly right fail.
            EXPECT_LT(base.lightness(), 60);
            EXPECT_LT(window.lightness(), 60);
            EXPECT_GT(text.lightness(), 200);
            EXPECT_GT(windowText.lightness(), 200);
            EXPECT_GT(buttonText.lightness(), 200);
        } else {
            // The light bounds are not mirrored: fields and windows must be above 230, almost
            // white, while text only has to be under 60.
            EXPECT_GT(base.lightness(), 230);
            EXPECT_GT(window.lightness(), 230);
            EXPECT_LT(text.lightness(), 60);
            EXPECT_LT(windowText.lightness(), 60);
            EXPECT_LT(buttonText.lightness(), 60);
        }
        // Selected text must differ from its highlight by more than 80 lightness steps in either
        // direction, so the check holds whether the brand colour is light or dark.
        EXPECT_GT(std::abs(palette.color(group, QPalette::HighlightedText).lightness() -
                           palette.color(group, QPalette::Highlight).lightness()),
                  80);
    }
    // Disabled text stays apart from its field, but fainter than enabled text.
    const int field = palette.color(QPalette::Disabled, QPalette::Base).lightness();
    const int disabled = palette.color(QPalette::Disabled, QPalette::Text).lightness();
    const int enabled = palette.color(QPalette::Active, QPalette::Text).lightness();
    // For example, in dark with a field at 40, enabled text at 230 and disabled text at 120: the
    // gap of 80 is over 50 and under 190, so both checks pass.
    EXPECT_GT(std::abs(disabled - field), 50);
    EXPECT_LT(std::abs(disabled - field), std::abs(enabled - field));
}

TEST(VTPaletteTest, NativeControlsInAForcedWindowFollowItsAppearance)
{
    // A fresh window for each mode, so the light pass starts with nothing left over from the dark
    // pass.
    for (const VTAppearanceMode mode : {VTAppearanceMode::Dark, VTAppearanceMode::Light}) {
        QWidget window;
        // The controls are created after this call, so the check also covers children added after
        // the appearance was forced.
        VTAppearance::force(&window, mode);
        auto* nested = new QWidget(&window); // the palette reaches controls at any depth
        for (const Control& control : controls)
            expectFollows(control.make(nested)->palette(), mode, control.name);
    }
}

TEST(VTPaletteTest, TokensFillTheRoles)
{
    for (const VTAppearanceMode mode : {VTAppearanceMode::Dark, VTAppearanceMode::Light}) {
        // Builds the palette for a mode directly, with no widget involved.
        const QPalette palette = VTPalette::of(mode);
        // Fields are white on an off-white window in light, raised on the page colour in dark.
        const bool dark = mode == VTAppearanceMode::Dark;
        // Each expected colour is a token resolved for the mode, so the test follows the token
        // values rather than fixed colours.
        EXPECT_EQ(palette.color(QPalette::Base), (dark ? VTColor::surfaceRaised() : VTColor::surfaceBase()).resolve(mode));
        EXPECT_EQ(palette.color(QPalette::Window), (dark ? VTColor::surfaceBase() : VTColor::surfaceRaised()).resolve(mode));
        EXPECT_EQ(palette.color(QPalette::Text), VTColor::textPrimary().resolve(mode));
        EXPECT_EQ(palette.color(QPalette::PlaceholderText), VTColor::textTertiary().resolve(mode));
        EXPECT_EQ(palette.color(QPalette::Highlight), VTColor::brand().resolve(mode));
        EXPECT_EQ(palette.color(QPalette::HighlightedText), VTColor::brandOn().resolve(mode));
        // Walks every colour role index below NColorRoles and requires an explicit brush in all
        // three groups, so no role is left to be filled from elsewhere.
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            // NoRole is not a colour a widget draws with, so it is skipped.
            if (QPalette::ColorRole(r) == QPalette::NoRole)
                continue;
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                EXPECT_TRUE(palette.isBrushSet(group, QPalette::ColorRole(r))) << r;
        }
    }
}

// Menus, list popups and message boxes are windows of their own: they take the
// appearance of the widget they were opened from when they are shown.
TEST(VTPaletteTest, WindowsOpenedFromAForcedWidgetShowInItsAppearance)
{
    QWidget window;
    // Forced before the combo box, menu and message box are created, and before the window is
    // shown.
    VTAppearance::force(&window, VTAppearanceMode::Dark);
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
    auto* menu = new QMenu(&window);
    menu->addAction(QStringLiteral("item"));
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("text"),
                                QMessageBox::Ok, &window);
    // Shown so the popups below have an on-screen widget to open from and to map coordinates
    // against.
    window.show();

    combo->showPopup();
    // Opens the menu at the point 10,10 inside the window, converted to screen coordinates.
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    // open() shows the box without blocking, unlike exec(), so the test can go on while it is
    // open.
    box->open();
    // Lets pending show and polish events run, so the popups have their final palettes before they
    // are checked.
    QApplication::processEvents();
    expectFollows(combo->view()->palette(), VTAppearanceMode::Dark, "combo list");
    // What the style draws: the list's field and the menu's background are dark.
    const QRect unselectedRow = combo->view()->visualRect(combo->model()->index(1, 0));
    EXPECT_LT(combo->view()->viewport()->grab().toImage().pixelColor(unselectedRow.topLeft() + QPoint(1, 1)).lightness(), 60);
    const QImage menuPicture = menu->grab().toImage();
    // Samples the horizontal centre, three pixels above the bottom edge, which is below the single
    // item and off the outer edge.
    EXPECT_LT(menuPicture.pixelColor(menuPicture.width() / 2, menuPicture.height() - 3).lightness(), 60);
    expectFollows(menu->palette(), VTAppearanceMode::Dark, "menu");
    expectFollows(box->palette(), VTAppearanceMode::Dark, "message box");

    // A change of the forced appearance reaches the open windows too.
    VTAppearance::force(&window, VTAppearanceMode::Light);
    expectFollows(menu->palette(), VTAppearanceMode::Light, "menu");
    expectFollows(box->palette(), VTAppearanceMode::Light, "message box");
    // The popups are closed before the window that owns them goes out of scope.
    combo->hidePopup();
    menu->hide();
    box->hide();
}

TEST(VTPaletteTest, RolesAWidgetSetItselfSurviveAndUnforcingHandsBackTheApplicationPalette)
{
    QWidget window;
    // A palette in which the test sets only the Link role.
    QPalette own;
    own.setColor(QPalette::Link, QColor(0x00AA00));
    window.setPalette(own);
    auto* edit = new QLineEdit(&window);

    VTAppearance::force(&window, VTAppearanceMode::Dark);
    // The window's own Link colour must survive the forced palette.
    EXPECT_EQ(edit->palette().color(QPalette::Link), QColor(0x00AA00));
    expectFollows(edit->palette(), VTAppearanceMode::Dark, "line edit");

    VTAppearance::force(&window, VTAppearanceMode::Light);
    EXPECT_EQ(edit->palette().color(QPalette::Link), QColor(0x00AA00));
    expectFollows(edit->palette(), VTAppearanceMode::Light, "line edit");

    VTAppearance::force(&window, std::nullopt);
    EXPECT_EQ(edit->palette().color(QPalette::Link), QColor(0x00AA00));
    // Once unforced, the line edit must match the application palette again and keep none of the
    // forced colours.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    EXPECT_EQ(edit->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
    // Once unforced, no forced mode is reported for the window.
    EXPECT_EQ(VTPalette::applied(&window), std::nullopt);
}

} // namespace
