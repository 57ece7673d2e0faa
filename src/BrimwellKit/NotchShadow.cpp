#include "BrimwellKit/NotchShadow.h"

#include "BrimwellKit/ViewTransition.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

const NotchShadow::Drawn* NotchShadow::shadowOf(const Shape& shape, bool settled)
{
    if (shape.blurRadius < 0.5)
        return nullptr;
    if (!m_maskSize.isEmpty() && shape.blurRadius == m_shape.blurRadius && shape.outline == m_shape.outline)
        return &m_exact;
    const QRectF bounds = shape.outline.boundingRect();
    const QSize maskSize = bounds.size().toSize() + QSize(2, 2);
    if (maskSize.isEmpty())
        return nullptr;
    if (!settled && sameCorners(shape)) {
        if (!m_stretched.image.isNull() && shape.outline == m_stretchedOutline)
            return &m_stretched;
        m_stretched.image = QImage(); // lets go of the buffer before it is written
        QImage image = stretched(maskSize, &m_stretchBuffer);
        if (!image.isNull()) {
            m_stretched.image = std::move(image);
            m_stretched.at = bounds.topLeft() - QPointF(m_pad, m_pad);
            m_stretchedOutline = shape.outline;
            return &m_stretched;
        }
    }

    QImage mask(maskSize, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-bounds.topLeft());
        p.fillPath(shape.outline, QColor(0, 0, 0));
    }
    m_exact.image = blurredImage(mask, shape.blurRadius);
    m_pad = (m_exact.image.width() - mask.width()) / 2;
    m_exact.at = bounds.topLeft() - QPointF(m_pad, m_pad);
    m_shape = shape;
    m_maskSize = maskSize;
    m_stretched = {};
    m_stretchedOutline = {};
    ++m_blurs;
    return &m_exact;
}

bool NotchShadow::sameCorners(const Shape& shape) const
{
    return !m_maskSize.isEmpty() && shape.floating == m_shape.floating && shape.topRadius == m_shape.topRadius
        && shape.bottomRadius == m_shape.bottomRadius && shape.blurRadius == m_shape.blurRadius;
}

NotchShadow::Margins NotchShadow::marginsOf(const Shape& shape) const
{
    // Past the corners every row of the outline is the same, and so is every
    // column; the blur carries the corners `reach` further. The antialiased
    // edge and the mask's spare pixels (up to 2.5 on the right and at the
    // bottom) take the rest.
    const int reach = blurReach(shape.blurRadius) + 1;
    const int top = int(std::ceil(shape.topRadius));
    const int bottom = int(std::ceil(shape.floating ? shape.topRadius : shape.bottomRadius));
    const int side = shape.floating ? top : int(std::ceil(shape.topRadius + shape.bottomRadius));
    return {m_pad + side + reach, m_pad + top + reach, m_pad + side + reach + 3, m_pad + bottom + reach + 3};
}

QImage NotchShadow::stretched(const QSize& maskSize, std::vector<QRgb>* buffer) const
{
    if (m_maskSize.isEmpty())
        return {};
    const QImage& from = m_exact.image;
    const Margins m = marginsOf(m_shape);
    const int w = maskSize.width() + 2 * m_pad;
    const int h = maskSize.height() + 2 * m_pad;
    // The middle that is stretched must be there in the kept shadow and in the new one.
    if (std::min(from.width(), w) - m.left - m.right < 1 || std::min(from.height(), h) - m.top - m.bottom < 1)
        return {};
    // A growing island stretches at every frame: the pixels go into a buffer
    // that is kept, so no frame allocates and clears a fresh image.
    if (buffer->size() < size_t(w) * size_t(h))
        buffer->resize(size_t(w) * size_t(h));
    QImage out(reinterpret_cast<uchar*>(buffer->data()), w, h, qsizetype(w) * qsizetype(sizeof(QRgb)), from.format());
    out.setDevicePixelRatio(from.devicePixelRatio());
    const size_t pixel = sizeof(QRgb);
    for (int y = 0; y < h; ++y) {
        const int sy = y < m.top ? y : (y >= h - m.bottom ? y - (h - from.height()) : m.top);
        const QRgb* in = reinterpret_cast<const QRgb*>(from.constScanLine(sy));
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        std::memcpy(row, in, size_t(m.left) * pixel);
        std::fill(row + m.left, row + w - m.right, in[m.left]);
        std::memcpy(row + w - m.right, in + from.width() - m.right, size_t(m.right) * pixel);
    }
    return out;
}
