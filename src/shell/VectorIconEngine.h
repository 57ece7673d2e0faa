#pragma once
// An icon engine that runs a drawing function each time an image of the icon is
// needed, at exactly the size asked for. It keeps no bitmap of its own.
#include <QIconEngine>

#include <functional>

class VectorIconEngine final : public QIconEngine {
public:
    using Draw = std::function<void(QPainter& painter, const QRectF& bounds)>;

    explicit VectorIconEngine(Draw draw);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    Draw m_draw;
};
