#pragma once
// How a client widget enters and leaves: a blend of opacity, blur (radius 10 to
// 0) and an optional scale about an anchor, driven by a presence from 0 (gone)
// to 1 (in place). The widget is painted from a snapshot while it moves.
#include <QImage>
#include <QPointF>

class QPainter;
class QPixmap;
class QRectF;
class SnapshotBlurs;

struct ViewTransition {
    double blur = 10;      // radius when absent
    double xScale = 1;     // scale when absent
    double yScale = 1;
    QPointF anchor{0.5, 0.5}; // unit point of the widget the scale keeps in place

    // Paints `snapshot` into `target` at the given presence. With `blurs`, the
    // blurs of that snapshot are kept there and used again at later frames.
    void paint(QPainter& painter, const QPixmap& snapshot, const QRectF& target, double presence,
               SnapshotBlurs* blurs = nullptr) const;

    static ViewTransition leadingSlot() { return {10, 0, 1, {1, 0.5}}; }
    static ViewTransition trailingSlot() { return {10, 0, 1, {0, 0.5}}; }
    static ViewTransition expandedNotch() { return {10, 1, 0.6, {0.5, 0}}; }
    static ViewTransition expandedFloating() { return {10, 1, 1, {0.5, 0.5}}; }
};

// A Gaussian-like blur (three box passes) of an image, with room for the spread.
QImage blurredImage(const QImage& image, double radius);
// The box size of each of the three passes of a blur of `radius`.
int blurBox(double radius);
// Three box passes of size `box` over the image set in `pad` transparent
// pixels on each side (blurReach keeps all of the spread).
QImage boxBlurredImage(const QImage& image, int box, int pad);
// The transparent room blurredImage adds on each side for a blur of `radius`.
int blurPad(double radius);
// How many pixels away a blur of `radius` still carries a pixel's value.
int blurReach(double radius);
