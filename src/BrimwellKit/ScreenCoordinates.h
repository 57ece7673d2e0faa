#pragma once
// The one conversion between Qt's global coordinates (origin top left, y down)
// and the kit's bottom-left coordinates (origin at the lower left of the primary
// screen, y up). `referenceHeight` is the y in Qt coordinates of the primary
// screen's bottom edge.
#include <QRectF>

namespace ScreenCoordinates {

QRectF fromQt(const QRectF& qtRect, double referenceHeight);
QRectF toQt(const QRectF& bottomLeftRect, double referenceHeight);

} // namespace ScreenCoordinates
