/*
 * The elision mark is a dynamic boolean property on the widget, and text is shortened through
 * QFontMetrics only when it overflows.
 */
#include "foundation/ui/VTElision.h"

#include <QVariant>
#include <QWidget>

namespace VTElision {

namespace {
constexpr char property[] = "vtElides";
}

void markElides(QWidget* widget, bool elides)
{
    widget->setProperty(property, elides);
}

bool elides(const QWidget* widget)
{
    // A widget never marked has no such property, which reads as false.
    return widget->property(property).toBool();
}

QString fitted(const QString& text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode)
{
    // Text that already fits is returned as is, without passing through elidedText.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    return metrics.elidedText(text, mode, width);
}

void describe(QWidget* widget, const QString& full)
{
    markElides(widget);
    widget->setToolTip(full);
    widget->setAccessibleName(full);
}

} // namespace VTElision
