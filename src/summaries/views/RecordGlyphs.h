#pragma once
// The symbols of the records page and the summary detail view, drawn as
// vectors in one colour: "trash", "doc.text", "list.bullet.clipboard",
// "magnifyingglass", "checkmark.circle.fill", "exclamationmark.triangle",
// "pause.circle", "ellipsis.circle". Unknown names draw nothing.
#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;
class VTDynamicColor;

namespace RecordGlyphs {
bool isKnown(const QString& symbol);
// Centred in the largest square inside `rect`.
void paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& colour);
} // namespace RecordGlyphs

// One symbol in a colour token, `side` pixels square; hidden from assistive
// technology (the text beside it says what it means).
class RecordGlyphView : public QWidget {
    Q_OBJECT
public:
    RecordGlyphView(QString symbol, const VTDynamicColor& colour, int side, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol, const VTDynamicColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    const VTDynamicColor* m_colour;
};
