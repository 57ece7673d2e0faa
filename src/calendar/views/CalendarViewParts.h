#pragma once
// Pieces the calendar views share. Calendar texts (titles, names) come from
// other people's invitations: every label here is plain text, never markup,
// and opens no links.
#include "foundation/ui/VTColor.h"

#include <QString>

class QBoxLayout;
class QLayout;
class QWidget;
class VTLabel;

namespace CalendarViewParts {

enum class Font { body, headline, caption, caption2, title2 };

// A plain-text label in `colour` and `font`; headlines wrap to at most two lines.
VTLabel* label(const QString& text, const VTDynamicColor& colour, Font font, QWidget* parent = nullptr);
// A symbol followed by a label, in one colour.
QWidget* symbolLabel(const QString& symbol, const QString& text, const VTDynamicColor& colour, Font font,
                     QWidget* parent = nullptr);
// Empties `layout`; its widgets are detached at once and deleted later.
void clear(QLayout* layout);

} // namespace CalendarViewParts
