/*
 * Builds one settings section: a header label above a rounded card whose rows are stacked in a
 * vertical layout. The card starts hidden and is shown by the first addRow, and every later row
 * gets a one-pixel hairline before it. The two free helpers build the pieces that rows are made
 * of: a label beside a stretched control, and a wrapping plain-text label at a given size.
 */
#include "mainwindow/settings/SettingsSection.h"

#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int cardRadius = 8;

class Card : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(VTColor::surfaceRaised().resolve(this));
        painter.drawRoundedRect(QRectF(rect()), cardRadius, cardRadius);
    }
};

class Hairline : public QWidget {
public:
    Hairline() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor line = VTColor::textTertiary().resolve(this);
        // The hairline is textTertiary at a quarter of its alpha: an opaque colour with alpha 1.0
        // is drawn at 0.25.
        line.setAlphaF(line.alphaF() * 0.25f);
        QPainter(this).fillRect(rect(), line);
    }
};
} // namespace

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent), m_header(new VTLabel(title, VTColor::textSecondary())), m_card(new Card), m_cardRows(new QVBoxLayout(m_card))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QFont headerFont = m_header->font();
    headerFont.setPixelSize(13);
    headerFont.setWeight(QFont::DemiBold);
    m_header->setFont(headerFont);
    m_header->setTextFormat(Qt::PlainText);
    m_header->setAccessibleName(title);
    m_header->setContentsMargins(4, 0, 0, 0);
    column->addWidget(m_header);
    m_cardRows->setContentsMargins(12, 6, 12, 6);
    m_cardRows->setSpacing(6);
    column->addWidget(m_card);
    // Hidden until addRow, so a section without rows shows no empty card under its header.
    m_card->hide();
}

QString SettingsSection::title() const
{
    return m_header->text();
}

void SettingsSection::addRow(QWidget* row)
{
    // A hairline goes before every row but the first: three rows give two hairlines.
    if (m_rows > 0)
        m_cardRows->addWidget(new Hairline);
    m_cardRows->addWidget(row);
    ++m_rows;
    m_card->show();
}

QWidget* settingsLabelledRow(const QString& label, QWidget* content)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* title = new VTLabel(label, VTColor::textPrimary());
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    // The content gets stretch 1 and the label stretch 0, so the label keeps its natural width and
    // the content takes the rest.
    layout->addWidget(content, 1, Qt::AlignVCenter);
    return row;
}

VTLabel* settingsText(const VTDynamicColor& colour, int pixelSize, const QString& text)
{
    auto* label = new VTLabel(text, colour);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    return label;
}
