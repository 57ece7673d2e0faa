#pragma once
// Helpers for the design-system widget tests: a backdrop in a colour token,
// window activation, and pixel comparisons with a small tolerance for
// antialiasing and rounding.
#include "foundation/ui/VTAppearance.h"
#include "foundation/ui/VTColor.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace design_test {

// A top-level pane painted in surfaceBase, forced to one appearance. Children
// are placed by hand (setGeometry) so pixel positions are known.
class Backdrop : public QWidget {
public:
    explicit Backdrop(VTAppearanceMode mode, QSize size = {240, 80})
    {
        VTAppearance::force(this, mode);
        resize(size);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), VTColor::surfaceBase().resolve(this)); }
};

// Source-over of `top` drawn at `opacity` on the opaque `bottom`.
inline QColor over(const QColor& top, const QColor& bottom, qreal opacity = 1.0)
{
    const qreal a = top.alphaF() * opacity;
    const auto mix = [a](qreal t, qreal b) { return t * a + b * (1 - a); };
    return QColor::fromRgbF(float(mix(top.redF(), bottom.redF())), float(mix(top.greenF(), bottom.greenF())),
                            float(mix(top.blueF(), bottom.blueF())));
}

inline ::testing::AssertionResult colourNear(const QColor& actual, const QColor& expected, int tolerance = 3)
{
    const bool ok = qAbs(actual.red() - expected.red()) <= tolerance &&
                    qAbs(actual.green() - expected.green()) <= tolerance &&
                    qAbs(actual.blue() - expected.blue()) <= tolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual.name().toStdString() << " is not near "
                                         << expected.name().toStdString();
}

inline QColor pixel(const QImage& image, QPointF at)
{
    return image.pixelColor(at.toPoint());
}

inline QImage grab(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Shows `window` and makes it the active window.
inline bool activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace design_test
