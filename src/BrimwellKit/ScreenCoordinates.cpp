#include "BrimwellKit/ScreenCoordinates.h"

namespace ScreenCoordinates {

QRectF fromQt(const QRectF& r, double referenceHeight)
{
    return QRectF(r.x(), referenceHeight - (r.y() + r.height()), r.width(), r.height());
}

QRectF toQt(const QRectF& r, double referenceHeight)
{
    // The flip is its own inverse.
    return fromQt(r, referenceHeight);
}

} // namespace ScreenCoordinates
