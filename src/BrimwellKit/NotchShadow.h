#pragma once
// The soft shadow under the drawn content: the outline filled black and
// blurred. Past its corners every row of an outline is the same, and so is
// every column, so a shadow is not blurred at the content's size: the outline
// is cut down to its corners and a sliver between them (the pattern), that is
// blurred, and the shadow of any size with those corners is the blurred
// pattern with its middle row and column repeated. That is the same picture,
// pixel for pixel, as a blur at full size, at a fraction of the work, and a
// growing island blurs nothing at all: only new corners, a new blur radius or
// a new sub-pixel phase of the outline's size make a new pattern. While the
// content animates, the kept pattern is stretched all the same when its
// phase differs, when its corners and blur are near the wanted ones (an
// opening island changes them at every step), and when it is too small to
// have a middle (then its middle row and column are the ones repeated): a
// moving shadow is blurred once every few steps, not at each one.
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSize>

#include <vector>

class NotchShadow {
public:
    // What the shadow is cast by.
    struct Shape {
        QPainterPath outline;  // in the coordinates the shadow is drawn in
        bool floating = false; // a rounded rectangle (topRadius) rather than a notch
        double topRadius = 0;
        double bottomRadius = 0;
        double blurRadius = 0;
    };

    // The shadow image and where its top-left corner goes.
    struct Drawn {
        QImage image;
        QPointF at;
    };

    // The shadow of `shape`; `settled` is false while the content animates.
    // Null when there is nothing to draw (no blur, an empty outline). The
    // image lives until the next call.
    const Drawn* shadowOf(const Shape& shape, bool settled);

    // How many patterns were blurred, and how many pixels those blurs wrote
    // in all (tests).
    int blurCount() const { return m_blurs; }
    qint64 blurredPixels() const { return m_blurredPixels; }

private:
    struct Margins {
        int left, top, right, bottom; // the parts of a shadow image that are not stretched
    };
    // What a pattern is made for: corners, blur, and the fractions of the
    // outline's width and height (its left and top edges fall on the mask's
    // first pixel, so only the far edges' phase varies).
    struct Key {
        bool floating = false;
        double topRadius = 0, bottomRadius = 0, blurRadius = 0;
        double widthPhase = 0, heightPhase = 0;
        bool sameCorners(const Key& o) const
        {
            return floating == o.floating && topRadius == o.topRadius && bottomRadius == o.bottomRadius
                && blurRadius == o.blurRadius;
        }
        bool operator==(const Key& o) const
        {
            return sameCorners(o) && widthPhase == o.widthPhase && heightPhase == o.heightPhase;
        }
        // Corners and blur that pass for these while the content moves.
        bool nearCorners(const Key& o) const;
    };
    static Key keyOf(const Shape& shape);
    static Margins marginsOf(const Key& key, int pad);

    // The outline's mask cut down to its corners, blurred.
    void makePattern(const Shape& shape, const Key& key, const QSize& maskSize);
    // Whether the pattern grown to a mask of `maskSize` is the blur at that
    // size, pixel for pixel (for the pattern's own key).
    bool exactFor(const QSize& maskSize) const;
    // The pattern grown (or shrunk) to a mask of `maskSize`, written into the
    // kept buffer. When the pattern or the new size has no middle between its
    // corners, a null image; or, `loose` (while the content moves), the
    // corners cut down to leave one.
    QImage stretched(const QSize& maskSize, bool loose);

    Key m_key;              // what the pattern was made for
    QImage m_pattern;       // the blurred pattern; null until one is made
    QSize m_patternMask;    // the size of the mask it was blurred from
    QSize m_cutMask;        // the size a mask is cut down to, for m_key
    int m_pad = 0;          // room the blur added on each side of the mask

    Drawn m_drawn;                   // the last shadow handed out
    QPainterPath m_drawnOutline;     // its outline
    Key m_drawnKey;
    bool m_drawnExact = false;       // from a pattern of its own phase
    std::vector<QRgb> m_buffer;      // the pixels of a stretched shadow
    int m_blurs = 0;
    qint64 m_blurredPixels = 0;
};
