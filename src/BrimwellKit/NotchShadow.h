#pragma once
// The soft shadow under the drawn content: the outline filled black and
// blurred. Blurring is the costly part, so the last blurred shadow is kept:
// a repaint of the same outline draws it again as it is, and while the
// content is on its way to a new size (an animation runs) the kept shadow is
// stretched to the new outline instead of blurred again. A shadow is blurred
// afresh once the content has settled, and whenever the corners or the blur
// radius differ from the kept one's.
#include <QImage>
#include <QPainterPath>
#include <QPointF>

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
    // Null when there is nothing to draw (no blur, an empty outline).
    const Drawn* shadowOf(const Shape& shape, bool settled);

    // How many times a shadow was blurred (tests).
    int blurCount() const { return m_blurs; }

private:
    // The kept shadow stretched to a mask of `maskSize` (outline bounds + 2),
    // or a null image when its corners would not survive the stretch. It is
    // written into `buffer` (grown as needed) and lives only as long as the
    // buffer is not written again.
    QImage stretched(const QSize& maskSize, std::vector<QRgb>* buffer) const;

    struct Margins {
        int left, top, right, bottom; // the parts of the image that are not stretched
    };
    Margins marginsOf(const Shape& shape) const;
    bool sameCorners(const Shape& shape) const;

    Shape m_shape;          // what the kept shadow was blurred from
    QSize m_maskSize;       // its mask's size; empty while nothing is kept
    int m_pad = 0;          // room the blur added on each side of the mask
    Drawn m_exact;          // the kept shadow, for m_shape's outline
    Drawn m_stretched;      // the last stretch of it
    QPainterPath m_stretchedOutline; // the outline it was stretched to
    std::vector<QRgb> m_stretchBuffer; // its pixels
    int m_blurs = 0;
};
