#pragma once
// A button of the tray panel that spans the panel's width: a symbol (a design
// name, see VTSymbol) and its text, centred, or leading-aligned for the
// command rows. The whole row is its hit area.
#include "foundation/ui/VTButton.h"

class MenuRowButton : public VTButton {
    Q_OBJECT
public:
    MenuRowButton(Style style, const QString& text = {}, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    bool isLeading() const { return m_leading; }
    void setLeading(bool leading);

protected:
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override;
    QSize labelSizeHint() const override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    QString m_symbol;
    bool m_leading = false;
};
