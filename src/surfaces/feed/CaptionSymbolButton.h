#pragma once
// A design-system button whose label is a symbol (VTSymbol) in the button's label colour.
#include "foundation/ui/VTButton.h"

class CaptionSymbolButton : public VTButton {
    Q_OBJECT
public:
    CaptionSymbolButton(const QString& symbol, double symbolSize, QWidget* parent = nullptr);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);

protected:
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour) override;
    QSize labelSizeHint() const override;

private:
    QString m_symbol;
    double m_size;
};
