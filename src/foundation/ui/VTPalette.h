#pragma once
// The palette Qt's own controls draw with (line edits, text edits, combo boxes
// and their lists, spin boxes, check boxes, scroll bars, menus, message boxes),
// made from the colour tokens so that they match the design system in either
// appearance. VTAppearance applies it wherever it resolves an appearance.
#include "foundation/ui/VTAppearance.h"

#include <QPalette>
#include <optional>

class QWidget;

namespace VTPalette {

// Every role of every colour group is set.
QPalette of(VTAppearanceMode mode);

// Gives `widget` the palette of `mode` (or, with none, takes it away again),
// keeping the roles the widget set itself. Roles that still hold the palette of
// the appearance applied before are replaced; a widget that set a role to the
// very value of that palette gets the new appearance's value for it.
void apply(QWidget* widget, std::optional<VTAppearanceMode> mode);

// The appearance whose palette `widget` was given by apply(), if any.
std::optional<VTAppearanceMode> applied(const QWidget* widget);

} // namespace VTPalette
