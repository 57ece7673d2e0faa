#pragma once
// The calendar views' three symbols ("calendar", "checkmark.circle.fill",
// "calendar.badge.exclamationmark"): the icon theme's freedesktop icon when
// there is one, tinted, else a glyph painted here.
#include "foundation/ui/VTColor.h"

#include <QString>
#include <QWidget>

namespace CalendarSymbol {
// The freedesktop icon name of a symbol; empty for an unknown one.
QString freedesktopName(const QString& symbol);
// Draws `symbol` in the largest square inside `rect`.
void paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& colour);
} // namespace CalendarSymbol

// A symbol as a small widget, in a colour token.
class CalendarSymbolView : public QWidget {
    Q_OBJECT
public:
    CalendarSymbolView(const QString& symbol, const VTDynamicColor& colour, int side, QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QString m_symbol;
    const VTDynamicColor& m_colour;
    const int m_side;
};
