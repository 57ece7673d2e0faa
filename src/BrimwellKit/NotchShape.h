#pragma once
// The outline of content hanging from the top edge around a camera housing: the
// top edge spans the whole rectangle, the two top corners curve inwards with
// radius `top` (so the sides stand `top` in from the edges) and the bottom
// corners are rounded with radius `bottom`. Radii are not limited to the
// rectangle's size.
#include <QPainterPath>
#include <QRectF>
#include <QRegion>

namespace NotchShape {

QPainterPath path(const QRectF& rect, double topCornerRadius, double bottomCornerRadius);

// The whole pixels the outline covers completely: those of `path(rect, top,
// bottom)`, or with `floating` those of a rectangle rounded by `top`. The
// corners are left out whole (each curve stays within its radius's square).
QRegion opaqueBody(const QRectF& rect, double topCornerRadius, double bottomCornerRadius, bool floating);

} // namespace NotchShape
