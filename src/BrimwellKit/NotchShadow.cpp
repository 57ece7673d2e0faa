#include "BrimwellKit/NotchShadow.h"

#include "BrimwellKit/ViewTransition.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

double fraction(double v)
{
    return v - std::floor(v);
}

// Which pixel of a full mask of `full` pixels a pattern pixel `i` is taken
// from, where the pattern keeps `head` pixels from the start, one from the
// middle and the rest from the end.
int sourceOf(int i, int head, int cut, int full)
{
    if (cut >= full || i <= head)
        return i;
    return full - (cut - i);
}

// How far a moving shadow's corner radii and blur may be from the kept
// pattern's: a fraction of them, and never less than half a pixel.
constexpr double kMovingSlack = 0.15;

bool near(double a, double b)
{
    return std::abs(a - b) <= std::max(0.5, kMovingSlack * std::max(a, b));
}

// A head and a tail that leave no middle pixel within `room` + 1 pixels are
// cut down to share the room, so that one is left.
void leaveMiddle(int& head, int& tail, int room)
{
    if (head + tail <= room)
        return;
    head = std::min(head, room / 2);
    tail = room - head;
}

} // namespace

bool NotchShadow::Key::nearCorners(const Key& o) const
{
    return floating == o.floating && near(topRadius, o.topRadius) && near(bottomRadius, o.bottomRadius)
        && near(blurRadius, o.blurRadius);
}

NotchShadow::Key NotchShadow::keyOf(const Shape& shape)
{
    const QRectF bounds = shape.outline.boundingRect();
    Key key;
    key.floating = shape.floating;
    key.topRadius = shape.topRadius;
    key.bottomRadius = shape.bottomRadius;
    key.blurRadius = shape.blurRadius;
    key.widthPhase = fraction(bounds.width());
    key.heightPhase = fraction(bounds.height());
    return key;
}

NotchShadow::Margins NotchShadow::marginsOf(const Key& key, int pad)
{
    // Past the corners every row of the outline is the same, and so is every
    // column; the blur carries the corners `reach` further. The antialiased
    // edge and the mask's spare pixels (up to 2.5 on the right and at the
    // bottom) take the rest.
    const int reach = blurReach(key.blurRadius) + 1;
    const int top = int(std::ceil(key.topRadius));
    const int bottom = int(std::ceil(key.floating ? key.topRadius : key.bottomRadius));
    const int side = key.floating ? top : int(std::ceil(key.topRadius + key.bottomRadius));
    return {pad + side + reach, pad + top + reach, pad + side + reach + 3, pad + bottom + reach + 3};
}

const NotchShadow::Drawn* NotchShadow::shadowOf(const Shape& shape, bool settled)
{
    if (shape.blurRadius < 0.5)
        return nullptr;
    const Key key = keyOf(shape);
    if (!m_drawn.image.isNull() && shape.outline == m_drawnOutline && key == m_drawnKey
        && (m_drawnExact || !settled))
        return &m_drawn;
    const QRectF bounds = shape.outline.boundingRect();
    const QSize maskSize = bounds.size().toSize() + QSize(2, 2);
    if (maskSize.isEmpty())
        return nullptr;

    // While the content moves, any pattern with corners and a blur near these
    // will do; at rest the shadow is the exact blur.
    const bool exact = !m_pattern.isNull() && m_key == key && exactFor(maskSize);
    const bool usable = exact || (!settled && !m_pattern.isNull() && m_key.nearCorners(key));
    m_drawn.image = QImage(); // lets go of the buffer before it is written
    QImage image = usable ? stretched(maskSize, !settled) : QImage();
    bool drawnExact = exact;
    if (image.isNull()) {
        makePattern(shape, key, maskSize);
        image = stretched(maskSize, false);
        drawnExact = true;
    }
    if (image.isNull())
        return nullptr;
    m_drawn.image = std::move(image);
    m_drawn.at = bounds.topLeft() - QPointF(m_pad, m_pad);
    m_drawnOutline = shape.outline;
    m_drawnKey = key;
    m_drawnExact = drawnExact;
    return &m_drawn;
}

void NotchShadow::makePattern(const Shape& shape, const Key& key, const QSize& maskSize)
{
    const QRectF bounds = shape.outline.boundingRect();
    QImage mask(maskSize, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-bounds.topLeft());
        p.fillPath(shape.outline, QColor(0, 0, 0));
    }

    // A pixel of the blur near an edge is made from the mask pixels within
    // the blur's reach of it. So the pattern keeps, on each side, the mask up
    // to the reach past what the shadow's unstretched margin needs, and one
    // middle row and column that stand for all the others.
    const int pad = blurPad(key.blurRadius);
    const int reach = blurReach(key.blurRadius);
    const Margins m = marginsOf(key, pad);
    const int headX = m.left - pad + reach;
    const int headY = m.top - pad + reach;
    m_cutMask = QSize(headX + 1 + m.right - pad + reach, headY + 1 + m.bottom - pad + reach);
    const QSize cut(std::min(maskSize.width(), m_cutMask.width()), std::min(maskSize.height(), m_cutMask.height()));

    QImage pattern = mask;
    if (cut != maskSize) {
        pattern = QImage(cut, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < cut.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(
                mask.constScanLine(sourceOf(y, headY, cut.height(), maskSize.height())));
            auto* out = reinterpret_cast<QRgb*>(pattern.scanLine(y));
            for (int x = 0; x < cut.width(); ++x)
                out[x] = in[sourceOf(x, headX, cut.width(), maskSize.width())];
        }
    }
    m_pattern = blurredImage(pattern, key.blurRadius);
    m_pad = (m_pattern.width() - pattern.width()) / 2;
    m_patternMask = cut;
    m_key = key;
    ++m_blurs;
    m_blurredPixels += qint64(m_pattern.width()) * m_pattern.height();
}

bool NotchShadow::exactFor(const QSize& maskSize) const
{
    // Along each axis: the size the pattern was blurred at, or larger when
    // the pattern was cut down (its middle then stands for any length).
    auto along = [](int wanted, int pattern, int cut) {
        return wanted == pattern || (pattern == cut && wanted > pattern);
    };
    return along(maskSize.width(), m_patternMask.width(), m_cutMask.width())
        && along(maskSize.height(), m_patternMask.height(), m_cutMask.height());
}

QImage NotchShadow::stretched(const QSize& maskSize, bool loose)
{
    if (m_pattern.isNull())
        return {};
    if (maskSize == m_patternMask)
        return m_pattern;
    const QImage& from = m_pattern;
    Margins m = marginsOf(m_key, m_pad);
    const int w = maskSize.width() + 2 * m_pad;
    const int h = maskSize.height() + 2 * m_pad;
    // The middle that is stretched must be there in the pattern and in the
    // new shadow. A pattern blurred whole from a small outline has none, nor
    // has a new size under the corners; while the content moves, the corners
    // give way to the pattern's middle row and column instead.
    const bool alongX = from.width() != w;
    const bool alongY = from.height() != h;
    const int roomX = std::min(from.width(), w) - 1;
    const int roomY = std::min(from.height(), h) - 1;
    if (!loose && ((alongX && m.left + m.right > roomX) || (alongY && m.top + m.bottom > roomY)))
        return {};
    // An axis the pattern already has at this length (a wide island too low
    // for its corners to leave a middle) is copied as it is.
    if (alongX)
        leaveMiddle(m.left, m.right, roomX);
    else
        m.left = w, m.right = 0;
    if (alongY)
        leaveMiddle(m.top, m.bottom, roomY);
    else
        m.top = h, m.bottom = 0;
    // A growing island stretches at every frame: the pixels go into a buffer
    // that is kept, so no frame allocates and clears a fresh image.
    if (m_buffer.size() < size_t(w) * size_t(h))
        m_buffer.resize(size_t(w) * size_t(h));
    QImage out(reinterpret_cast<uchar*>(m_buffer.data()), w, h, qsizetype(w) * qsizetype(sizeof(QRgb)),
               from.format());
    out.setDevicePixelRatio(from.devicePixelRatio());
    const size_t pixel = sizeof(QRgb);
    for (int y = 0; y < h; ++y) {
        const int sy = y < m.top ? y : (y >= h - m.bottom ? y - (h - from.height()) : m.top);
        const QRgb* in = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::memcpy(row, in, size_t(m.left) * pixel);
        // An axis copied as it is has no middle column to repeat, and
        // in[m.left] would be the pixel past the row's end.
        if (m.left + m.right < w)
            std::fill(row + m.left, row + w - m.right, in[m.left]);
        std::memcpy(row + w - m.right, in + from.width() - m.right, size_t(m.right) * pixel);
    }
    return out;
}
