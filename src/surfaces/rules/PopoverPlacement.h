#pragma once
// Where a popover with an arrow goes next to the control it belongs to: below
// the control with the arrow's tip on the control's bottom edge, or, when it
// does not fit below and fits above (or has more room there), above it with
// the tip on the top edge. Kept inside the available area horizontally; the
// arrow points at the control's centre, kept clear of the rounded corners.
// All in one coordinate system (Qt's global coordinates, y downwards).
#include <QRectF>
#include <QSizeF>

namespace PopoverPlacement {

struct Shape {
    double arrowHeight = 8;
    double arrowHalfWidth = 9;
    double cornerRadius = 10;
    double screenMargin = 6; // kept free at the available area's sides
};

struct Result {
    QRectF frame;       // the whole popover, arrow included
    bool above = false; // the arrow is at the bottom, pointing down
    double arrowX = 0;  // the arrow's tip, from the frame's left edge
};

// `body`: the size of the popover's content (without the arrow).
Result place(const QRectF& anchor, const QSizeF& body, const QRectF& available, const Shape& shape = {});

} // namespace PopoverPlacement
