/*
 * Paints the status card's level glyph as three rounded bars side by side, a tall one between two
 * short ones, all in one colour that setColour replaces before asking for a repaint.
 */
#include "shell/traypanel/MenuLevelGlyph.h"

#include <QPainter>

namespace {
constexpr int barWidth = 3;
constexpr int barGap = 3;
constexpr int tall = 11;
constexpr int shortBar = 7;
} // namespace

MenuLevelGlyph::MenuLevelGlyph(QWidget* parent) : QWidget(parent)
{
    // Three bars and two gaps make the width 3*3 + 2*3 = 15, and the tall bar sets the height at
    // 11.
    setFixedSize(3 * barWidth + 2 * barGap, tall);
}

void MenuLevelGlyph::setColour(StatusCardColour colour)
{
    m_colour = colour;
    update();
}

void MenuLevelGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour.resolve(this));
    const int heights[3] = {shortBar, tall, shortBar};
    for (int i = 0; i < 3; ++i) {
        // Each bar is centred vertically, so a short bar starts at (11 - 7) / 2 = 2.
        const QRectF bar(i * (barWidth + barGap), (height() - heights[i]) / 2.0, barWidth, heights[i]);
        painter.drawRoundedRect(bar, barWidth / 2.0, barWidth / 2.0);
    }
}
