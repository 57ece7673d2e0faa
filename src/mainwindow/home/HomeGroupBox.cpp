/*
 * Builds a titled group for the main window's pages. A column holds a title row, with an optional
 * symbol and a 13 px demibold plain-text label, above a Plate widget. The Plate paints its own
 * rounded background and outline. Callers fill the plate through the layout kept in m_content.
 */
#include "mainwindow/home/HomeGroupBox.h"

#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "views/HomeSymbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The plate: surfaceRaised with a faint outline, radius 8.
class Plate : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor outline = VTColor::textPrimary().resolve(this);
        // The outline is the primary text colour at 8% opacity, so it follows whatever colour that
        // role resolves to for this widget.
        outline.setAlphaF(0.08f);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(VTColor::surfaceRaised().resolve(this));
        // Inset by half a pixel so the 1 px stroke lands on pixel centres and stays inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};
} // namespace

HomeGroupBox::HomeGroupBox(const QString& symbol, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(new VTLabel(title, VTColor::textPrimary()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    // An empty symbol adds nothing, so the title starts at the row's left edge.
    if (!symbol.isEmpty())
        titleRow->addWidget(new HomeSymbolView(symbol, VTColor::textPrimary(), 14));
    QFont font = m_title->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setTextFormat(Qt::PlainText);
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    column->addLayout(titleRow);

    auto* plate = new Plate;
    m_content = new QVBoxLayout(plate);
    // The content sits 12 px in from the plate's sides and 10 px from its top and bottom.
    m_content->setContentsMargins(12, 10, 12, 10);
    m_content->setSpacing(6);
    column->addWidget(plate);
}
