#include "BrimwellKit/NotchShape.h"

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

} // namespace NotchShape
