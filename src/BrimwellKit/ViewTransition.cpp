#include "BrimwellKit/ViewTransition.h"

#include <QPainter>
#include <QPixmap>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box pass along rows (horizontal) or columns, on premultiplied ARGB.
void boxPass(QImage& img, int r, bool horizontal)
{
    const int w = img.width();
    const int h = img.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<int> acc(4);
    std::vector<QRgb> line(length);
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[i] = horizontal ? reinterpret_cast<const QRgb*>(img.constScanLine(l))[i]
                                 : reinterpret_cast<const QRgb*>(img.constScanLine(i))[l];
        int sa = 0, sr = 0, sg = 0, sb = 0;
        auto add = [&](int idx, int sign) {
            if (idx < 0 || idx >= length)
                return;
            const QRgb p = line[idx];
            sa += sign * qAlpha(p);
            sr += sign * qRed(p);
            sg += sign * qGreen(p);
            sb += sign * qBlue(p);
        };
        for (int i = -r; i <= r; ++i)
            add(i, 1);
        const int n = 2 * r + 1;
        for (int i = 0; i < length; ++i) {
            const QRgb out = qRgba(sr / n, sg / n, sb / n, sa / n);
            if (horizontal)
                reinterpret_cast<QRgb*>(img.scanLine(l))[i] = out;
            else
                reinterpret_cast<QRgb*>(img.scanLine(i))[l] = out;
            add(i - r, -1);
            add(i + r + 1, 1);
        }
    }
}

} // namespace

QImage blurredImage(const QImage& source, double radius)
{
    if (radius < 0.5)
        return source;
    const int pad = int(std::ceil(radius * 2));
    QImage img(source.width() + 2 * pad, source.height() + 2 * pad, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(1);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.drawImage(pad, pad, source);
    }
    // Three box passes of this size approach a Gaussian of the given radius.
    const int box = std::max(1, int(std::lround(radius / 1.7)));
    for (int i = 0; i < 3; ++i) {
        boxPass(img, box, true);
        boxPass(img, box, false);
    }
    return img;
}

void ViewTransition::paint(QPainter& painter, const QPixmap& snapshot, const QRectF& target, double presence) const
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
        const QImage soft = blurredImage(snapshot.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), radius);
        const double pad = (soft.width() - snapshot.width()) / 2.0 / snapshot.devicePixelRatio();
        painter.drawImage(QRectF(target.x() - pad, target.y() - pad, target.width() + 2 * pad, target.height() + 2 * pad), soft);
    } else {
        painter.drawPixmap(target, snapshot, QRectF(snapshot.rect()));
    }
    painter.restore();
}
