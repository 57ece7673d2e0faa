#include "foundation/ui/VTPalette.h"

#include "foundation/ui/VTColor.h"

#include <QWidget>

namespace {

// Records which appearance's palette a widget was given.
constexpr const char* appliedProperty = "vtPaletteAppearance";

// `top` (with its alpha, times `opacity`) drawn over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom, qreal opacity = 1.0)
{
    const qreal a = top.alphaF() * opacity;
    const auto mix = [a](qreal t, qreal b) { return float(t * a + b * (1 - a)); };
    return QColor::fromRgbF(mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()),
                            mix(top.blueF(), bottom.blueF()));
}

QPalette build(VTAppearanceMode mode)
{
    // Fields stand out from the window: lighter in light (white on off-white),
    // raised in dark (the style outlines a field with a darker shade of the
    // window colour, which is all but invisible on a dark page, so the fill
    // has to show the field).
    const bool dark = mode == VTAppearanceMode::Dark;
    const QColor window = (dark ? VTColor::surfaceBase() : VTColor::surfaceRaised()).resolve(mode);
    const QColor base = (dark ? VTColor::surfaceRaised() : VTColor::surfaceBase()).resolve(mode);
    const QColor selected = VTColor::surfaceSelected().resolve(mode);
    const QColor button = over(selected, window);
    const QColor text = VTColor::textPrimary().resolve(mode);
    const QColor secondary = VTColor::textSecondary().resolve(mode);
    const QColor brand = VTColor::brand().resolve(mode);

    // Bevel shades (light, midlight, mid, dark, shadow) derived from the button colour.
    QPalette palette(button, window);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor ink = disabled ? over(secondary, window, 0.6) : text;
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, ink);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, over(selected, base, 0.5));
        palette.setColor(group, QPalette::Text, ink);
        palette.setColor(group, QPalette::Button, button);
        palette.setColor(group, QPalette::ButtonText, ink);
        palette.setColor(group, QPalette::BrightText, VTColor::textPrimary().dark());
        palette.setColor(group, QPalette::PlaceholderText,
                         disabled ? over(secondary, base, 0.5) : VTColor::textTertiary().resolve(mode));
        palette.setColor(group, QPalette::Highlight, disabled ? over(selected, base) : brand);
        palette.setColor(group, QPalette::HighlightedText,
                         disabled ? ink : VTColor::brandOn().resolve(mode));
        palette.setColor(group, QPalette::Link, brand);
        palette.setColor(group, QPalette::LinkVisited, brand);
        palette.setColor(group, QPalette::ToolTipBase, window);
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    return palette;
}

} // namespace

namespace VTPalette {

QPalette of(VTAppearanceMode mode)
{
    static const QPalette light = build(VTAppearanceMode::Light);
    static const QPalette dark = build(VTAppearanceMode::Dark);
    return mode == VTAppearanceMode::Dark ? dark : light;
}

std::optional<VTAppearanceMode> applied(const QWidget* widget)
{
    const QVariant value = widget ? widget->property(appliedProperty) : QVariant();
    if (!value.isValid())
        return std::nullopt;
    return VTAppearance::fromName(value.toString());
}

void apply(QWidget* widget, std::optional<VTAppearanceMode> mode)
{
    if (!widget)
        return;
    const std::optional<VTAppearanceMode> before = applied(widget);
    if (!mode && !before)
        return;
    // The roles the widget set itself: set, and not left over from the palette applied before.
    const QPalette current = widget->palette();
    QPalette own;
    if (widget->testAttribute(Qt::WA_SetPalette)) {
        for (int g = 0; g < QPalette::NColorGroups; ++g) {
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto group = QPalette::ColorGroup(g);
                const auto role = QPalette::ColorRole(r);
                if (!current.isBrushSet(group, role))
                    continue;
                if (before && current.brush(group, role) == of(*before).brush(group, role))
                    continue;
                own.setBrush(group, role, current.brush(group, role));
            }
        }
    }
    if (mode) {
        const QPalette tokens = of(*mode);
        QPalette next = own.resolve(tokens);
        next.setResolveMask(tokens.resolveMask() | own.resolveMask());
        widget->setProperty(appliedProperty, VTAppearance::name(*mode));
        widget->setPalette(next);
    } else {
        widget->setProperty(appliedProperty, QVariant());
        widget->setPalette(own);
    }
}

} // namespace VTPalette
