#pragma once
// A design-system button whose label is a symbol, optionally followed by a
// text, both in the button's label colour.
#include "foundation/ui/VTButton.h"

class HomeSymbolButton : public VTButton {
    Q_OBJECT
public:
    HomeSymbolButton(Style style, const QString& symbol, const QString& text = {}, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    // Extra height above and below the label.
    void setExtraHeight(int pixels);

protected:
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override;
    QSize labelSizeHint() const override;

private:
    qreal symbolSide() const;

    QString m_symbol;
    int m_extraHeight = 0;
};
