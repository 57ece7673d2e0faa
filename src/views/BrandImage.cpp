/*
 * A fixed-size square that takes no focus and paints the application icon, antialiased, over its
 * whole area through BrandIcons on every paint.
 */
#include "views/BrandImage.h"

#include "foundation/ui/VTAccessibility.h"
#include "shell/BrandIcons.h"

#include <QPainter>

BrandImage::BrandImage(int side, QWidget* parent) : QWidget(parent)
{
    vtHideFromAccessibility(this);
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
}

void BrandImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BrandIcons::drawAppIcon(painter, QRectF(rect()));
}
