/*
 * Wraps an editor in a vertical layout with 1 px margins and paints a faint rounded outline in
 * that margin.
 */
#include "mainwindow/common/OutlinedEditorFrame.h"

#include "foundation/ui/VTColor.h"

#include <QPainter>
#include <QVBoxLayout>

OutlinedEditorFrame::OutlinedEditorFrame(QWidget* editor, qreal radius, QWidget* parent)
    : QWidget(parent), m_radius(radius)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(editor);
}

void OutlinedEditorFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = VTColor::textTertiary().resolve(this);
    outline.setAlphaF(outline.alphaF() * 0.3f);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1 px pen on whole pixels, which keeps the antialiased line
    // crisp and inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}
