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
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    m_draw(*painter, QRectF(rect));
    painter->restore();
}

QPixmap VectorIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap VectorIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    const QSize device = (QSizeF(size) * scale).toSize();
    if (device.isEmpty())
        return {};
    QPixmap image(device);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paint(&painter, QRect(QPoint(0, 0), device), mode, state);
    }
    image.setDevicePixelRatio(scale);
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
