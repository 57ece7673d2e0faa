/*
 * Stores a panel's resolved style and a widget's slot as dynamic Qt properties, and reads them
 * back by walking up the parent chain.
 */
#include "BrimwellKit/NotchEnvironment.h"

#include <QVariant>
#include <QWidget>

namespace NotchEnvironment {
namespace {
constexpr const char* kStyle = "_brimwell_notchStyle";
constexpr const char* kSection = "_brimwell_notchSection";

// Returns the first valid property found going from the widget up to its top-level parent, so a
// value set nearer the widget hides one set higher up.
QVariant lookUp(const QWidget* widget, const char* key)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(key);
        if (v.isValid())
            return v;
    }
    return {};
}
}

void setStyle(QWidget* widget, const BrimwellStyle& style)
{
    widget->setProperty(kStyle, QVariant::fromValue(style));
}

void setSection(QWidget* widget, BrimwellSection section)
{
    // Stored as an int; section() casts it back to BrimwellSection.
    widget->setProperty(kSection, QVariant::fromValue(int(section)));
}

BrimwellStyle style(const QWidget* widget)
{
    const QVariant v = lookUp(widget, kStyle);
    return v.isValid() ? v.value<BrimwellStyle>() : BrimwellStyle::automatic();
}

BrimwellSection section(const QWidget* widget)
{
    const QVariant v = lookUp(widget, kSection);
    return v.isValid() ? BrimwellSection(v.toInt()) : BrimwellSection::Expanded;
}

} // namespace NotchEnvironment
