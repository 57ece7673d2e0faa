/*
 * Square, unfocusable widget that paints the app icon antialiased across its whole rect.
 */
#include "mainwindow/common/BrandImage.h"

#include "mainwindow/common/MainWindowAccessibility.h"
#include "shell/BrandIcons.h"

#include <QPainter>

BrandImage::BrandImage(int side, QWidget* parent) : QWidget(parent)
{
    ensureMainWindowAccessibility();
    // Both sides take `side`, so the icon always gets a square.
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
}

void BrandImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    BrandIcons::drawAppIcon(painter, QRectF(rect()));
}
