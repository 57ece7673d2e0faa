#pragma once
// The symbols of the home page: the design system's (VTSymbol) and the few it
// has no glyph for ("arrow.right", "list.bullet.clipboard",
// "person.crop.circle.badge.exclamationmark"), drawn here as line art.
#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;
class VTDynamicColor;

namespace HomeSymbols {
// Draws `symbol` centred in the largest square inside `rect`.
void paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& colour);
} // namespace HomeSymbols

// A symbol as a small decorative widget in a colour token (hidden from accessibility).
class HomeSymbolView : public QWidget {
public:
    HomeSymbolView(const QString& symbol, const VTDynamicColor& colour, int side, QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    const VTDynamicColor* m_colour;
};
