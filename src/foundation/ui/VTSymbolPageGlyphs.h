#pragma once
// The symbols of the main window's pages and the sign-in methods, for VTSymbol:
// their freedesktop icon names and the glyphs drawn when the theme lacks them.
#include <QHash>
#include <QString>

class QPainter;

namespace VTSymbolPageGlyphs {
// Design name -> freedesktop icon name.
const QHash<QString, QString>& names();
// Draws `symbol` on a square of side `d` in opaque black, as VTSymbol's own
// glyphs are; false for a name this set does not hold.
bool draw(QPainter& painter, const QString& symbol, double d);
} // namespace VTSymbolPageGlyphs
