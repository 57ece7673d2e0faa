#pragma once
// Small monochrome symbols by their design names ("xmark", "info.circle.fill",
// ...): the icon theme's icon of the matching freedesktop name when the theme
// has one, tinted, else a glyph drawn here. Unknown names draw nothing.
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace VTSymbol {
// The freedesktop icon name for a design name; empty for an unknown one and
// for a symbol that is always drawn here.
QString freedesktopName(const QString& symbol);
// Whether `symbol` can be drawn (a glyph exists for it).
bool isKnown(const QString& symbol);
// Draws `symbol` centred in the largest square inside `rect`, in `colour`.
void paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& colour);
} // namespace VTSymbol
