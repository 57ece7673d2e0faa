#include "BrimwellKit/NotchShape.h"

#include <cmath>

namespace NotchShape {

QPainterPath path(const QRectF& r, double t, double b)
{
    // View coordinates: y grows downwards, so top() is the edge at the screen's top.
    const double minX = r.left();
    const double maxX = r.right();
    const double minY = r.top();
    const double maxY = r.bottom();
    QPainterPath p;
    p.moveTo(minX, minY);
    p.quadTo(QPointF(minX + t, minY), QPointF(minX + t, minY + t));
    p.lineTo(minX + t, maxY - b);
    p.quadTo(QPointF(minX + t, maxY), QPointF(minX + t + b, maxY));
    p.lineTo(maxX - t - b, maxY);
    p.quadTo(QPointF(maxX - t, maxY), QPointF(maxX - t, maxY - b));
    p.lineTo(maxX - t, minY + t);
    p.quadTo(QPointF(maxX - t, minY), QPointF(maxX, minY));
    p.lineTo(minX, minY);
    return p;
}

namespace {

// The pixels wholly within a rectangle of the plane.
QRect wholePixels(double left, double top, double right, double bottom)
{
    const int x0 = int(std::ceil(left));
    const int y0 = int(std::ceil(top));
    const int x1 = int(std::floor(right));
    const int y1 = int(std::floor(bottom));
    if (x1 <= x0 || y1 <= y0)
        return {};
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace

QRegion opaqueBody(const QRectF& r, double t, double b, bool floating)
{
    // Each part of the outline as a cross: the full height between the
    // corners' columns, the full width between their rows. A notch's body
    // stands `t` in from the edges; the flares beside it are left out.
    const double inset = floating ? 0 : t;
    const double top = floating ? t : 0;
    const double bottom = floating ? t : b;
    QRegion body;
    body += wholePixels(r.left() + inset + bottom, r.top(), r.right() - inset - bottom, r.bottom());
    body += wholePixels(r.left() + inset, r.top() + top, r.right() - inset, r.bottom() - bottom);
    return body;
}

} // namespace NotchShape
