/*
 * Computes a popover's frame and arrow offset in one pass from the anchor, the body size and the
 * available area, keeping no state.
 */
#include "surfaces/rules/PopoverPlacement.h"

#include <algorithm>

namespace PopoverPlacement {

Result place(const QRectF& anchor, const QSizeF& body, const QRectF& available, const Shape& shape)
{
    Result r;
    const double width = body.width();
    const double height = body.height() + shape.arrowHeight;
    const double roomBelow = available.bottom() - anchor.bottom();
    const double roomAbove = anchor.top() - available.top();
    const bool fitsBelow = roomBelow >= height;
    const bool fitsAbove = roomAbove >= height;
    // Below wins whenever it fits. A popover that fits neither side goes to the roomier side and
    // may overflow it.
    r.above = !fitsBelow && (fitsAbove || roomAbove > roomBelow);

    const double left = available.left() + shape.screenMargin;
    const double right = available.right() - shape.screenMargin - width;
    double x = anchor.center().x() - width / 2;
    // When the popover is wider than the area minus its margins, right is less than left and the
    // left margin wins.
    x = std::max(std::min(x, right), left);
    const double y = r.above ? anchor.top() - height : anchor.bottom();
    r.frame = QRectF(x, y, width, height);

    const double inset = shape.cornerRadius + shape.arrowHalfWidth;
    r.arrowX = anchor.center().x() - x;
    // A popover too narrow to keep the tip clear of both corners gets the tip centred instead.
    if (width >= 2 * inset)
        r.arrowX = std::clamp(r.arrowX, inset, width - inset);
    else
        r.arrowX = width / 2;
    return r;
}

} // namespace PopoverPlacement
