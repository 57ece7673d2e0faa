#include "BrimwellKit/ViewTransition.h"

#include "BrimwellKit/SnapshotBlurs.h"

#include <QPainter>
#include <QPixmap>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Divides a sum of at most 255 * n by n with a multiply and a shift, exactly.
// m = floor(2^32 / n) + 1 exceeds 2^32 / n by less than 1, so sum * m / 2^32
// exceeds sum / n by less than sum / 2^32, which stays below 1 / n while
// sum * n < 2^32: too little to change the integer part of the quotient.
class ByteDivider {
public:
    explicit ByteDivider(int n) : m_factor((uint64_t(1) << 32) / uint64_t(n) + 1) {}
    uchar operator()(uint32_t sum) const { return uchar((sum * m_factor) >> 32); }

private:
    uint64_t m_factor;
};

// A box pass works on the four bytes of a pixel alike (each is one channel of
// premultiplied ARGB), so rows are handled as plain byte arrays; pixels
// outside the image count as transparent.

// One box pass along rows, from `src` into `dst` (same size): each pixel
// becomes the mean of the 2r + 1 pixels around it in its row.
void boxRows(const QImage& src, QImage& dst, int r)
{
    const int w = src.width();
    const ByteDivider divide(2 * r + 1);
    // The row with r transparent pixels before it and r + 1 after it.
    std::vector<uchar> padded(size_t(w + 2 * r + 1) * 4, 0);
    for (int y = 0; y < src.height(); ++y) {
        std::memcpy(padded.data() + size_t(r) * 4, src.constScanLine(y), size_t(w) * 4);
        uchar* out = dst.scanLine(y);
        uint32_t sums[4] = {0, 0, 0, 0};
        for (int i = 0; i < (2 * r + 1) * 4; ++i)
            sums[i & 3] += padded[size_t(i)];
        const uchar* leaving = padded.data();
        const uchar* entering = padded.data() + size_t(2 * r + 1) * 4;
        for (int x = 0; x < w; ++x, out += 4, leaving += 4, entering += 4) {
            for (int c = 0; c < 4; ++c) {
                out[c] = divide(sums[c]);
                sums[c] += uint32_t(entering[c]) - uint32_t(leaving[c]);
            }
        }
    }
}

// The same pass along columns. It walks the rows in order with one running
// sum per column and channel, so each row is fetched once and read front to back.
void boxColumns(const QImage& src, QImage& dst, int r)
{
    const int h = src.height();
    const size_t bytes = size_t(src.width()) * 4;
    const ByteDivider divide(2 * r + 1);
    std::vector<uint32_t> sums(bytes, 0);
    auto add = [&](int y) {
        if (y < 0 || y >= h)
            return;
        const uchar* row = src.constScanLine(y);
        for (size_t i = 0; i < bytes; ++i)
            sums[i] += row[i];
    };
    auto remove = [&](int y) {
        if (y < 0 || y >= h)
            return;
        const uchar* row = src.constScanLine(y);
        for (size_t i = 0; i < bytes; ++i)
            sums[i] -= row[i];
    };
    for (int y = -r; y <= r; ++y)
        add(y);
    for (int y = 0; y < h; ++y) {
        uchar* out = dst.scanLine(y);
        for (size_t i = 0; i < bytes; ++i)
            out[i] = divide(sums[i]);
        remove(y - r);
        add(y + r + 1);
    }
}

} // namespace

int blurBox(double radius)
{
    return std::max(1, int(std::lround(radius / 1.7)));
}

QImage boxBlurredImage(const QImage& source, int box, int pad)
{
    const QImage from = source.format() == QImage::Format_ARGB32_Premultiplied
        ? source
        : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage img(from.width() + 2 * pad, from.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // Pixel for pixel, whatever device pixel ratio the source carries.
    for (int y = 0; y < from.height(); ++y)
        std::memcpy(img.scanLine(y + pad) + size_t(pad) * 4, from.constScanLine(y), size_t(from.width()) * 4);
    // Three box passes of this size approach a Gaussian.
    QImage across(img.size(), img.format());
    for (int i = 0; i < 3; ++i) {
        boxRows(img, across, box);
        boxColumns(across, img, box);
    }
    return img;
}

QImage blurredImage(const QImage& source, double radius)
{
    if (radius < 0.5)
        return source;
    return boxBlurredImage(source, blurBox(radius), blurPad(radius));
}

int blurPad(double radius)
{
    return int(std::ceil(radius * 2));
}

int blurReach(double radius)
{
    return 3 * blurBox(radius);
}

void ViewTransition::paint(QPainter& painter, const QPixmap& snapshot, const QRectF& target, double presence,
                           SnapshotBlurs* blurs) const
{
    if (presence <= 0 || snapshot.isNull())
        return;
    const double p = std::min(presence, 1.0);
    painter.save();
    painter.setOpacity(painter.opacity() * p);
    const double sx = xScale + (1 - xScale) * p;
    const double sy = yScale + (1 - yScale) * p;
    const QPointF pivot(target.x() + anchor.x() * target.width(), target.y() + anchor.y() * target.height());
    painter.translate(pivot);
    painter.scale(std::max(sx, 0.001), std::max(sy, 0.001));
    painter.translate(-pivot);
    const double radius = blur * (1 - p);
    if (radius >= 0.5) {
        QImage soft;
        double pad = 0;
        if (blurs) {
            SnapshotBlurs::Blurred blurred = blurs->of(snapshot, radius);
            soft = std::move(blurred.image);
            pad = blurred.pad / snapshot.devicePixelRatio();
        } else {
            soft = blurredImage(snapshot.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), radius);
            pad = (soft.width() - snapshot.width()) / 2.0 / snapshot.devicePixelRatio();
        }
        painter.drawImage(QRectF(target.x() - pad, target.y() - pad, target.width() + 2 * pad, target.height() + 2 * pad), soft);
    } else {
        painter.drawPixmap(target, snapshot, QRectF(snapshot.rect()));
    }
    painter.restore();
}
