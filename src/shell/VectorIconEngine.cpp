/*
 * Turns a drawing function into a QIcon engine. paint() runs the function with antialiasing, and
 * both pixmap paths render through paint() into a new transparent image of exactly the requested
 * size.
 */
#include "shell/VectorIconEngine.h"

#include <QPainter>
#include <QPixmap>

VectorIconEngine::VectorIconEngine(Draw draw)
    : m_draw(std::move(draw))
{
}

void VectorIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State)
{
    if (!painter || rect.isEmpty())
        return;
    // save/restore keeps whatever the draw function changes on the painter from reaching the
    // caller's painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    m_draw(*painter, QRectF(rect));
    painter->restore();
}

QPixmap VectorIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

// QIcon asks with `size` already in device pixels; `scale` is the ratio to tag the image with.
QPixmap VectorIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    if (size.isEmpty())
        return {};
    QPixmap image(size);
    image.fill(Qt::transparent);
    {
        // Scoped so the painter has ended before the image's ratio is set and the image is
        // returned.
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    // A 32×32 image tagged with scale 2 is used as a 16×16 logical icon; a zero or negative scale
    // falls back to 1.
    image.setDevicePixelRatio(scale > 0 ? scale : 1.0);
    return image;
}

QIconEngine* VectorIconEngine::clone() const
{
    return new VectorIconEngine(m_draw);
}

QString VectorIconEngine::key() const
{
    return QStringLiteral("VectorIconEngine");
}
