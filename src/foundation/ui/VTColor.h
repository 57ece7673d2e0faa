#pragma once
// The design system's palette: named colours with a light and a dark value,
// resolved against the appearance of whatever draws them (VTAppearance).
#include "foundation/ui/VTAppearance.h"

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

class VTDynamicColor {
public:
    VTDynamicColor(const char* name, QRgb dark, qreal darkAlpha, QRgb light, qreal lightAlpha);

    QString name() const { return m_name; }
    QColor dark() const { return m_dark; }
    QColor light() const { return m_light; }

    QColor resolve(VTAppearanceMode mode) const { return mode == VTAppearanceMode::Dark ? m_dark : m_light; }
    // Against an appearance given by name: "dark" gives the dark value, every
    // other name (or none) the light value.
    QColor resolve(const QString& appearanceName) const { return resolve(VTAppearance::fromName(appearanceName)); }
    // Against the effective appearance of `widget`.
    QColor resolve(const QWidget* widget) const { return resolve(VTAppearance::of(widget)); }

private:
    QString m_name;
    QColor m_dark;
    QColor m_light;
};

// Every token is created once, on first use, from any thread.
namespace VTColor {
const VTDynamicColor& surfaceBase();
const VTDynamicColor& surfaceRaised();
const VTDynamicColor& surfaceSelected(); // a translucent overlay
const VTDynamicColor& textPrimary();
const VTDynamicColor& textSecondary();
const VTDynamicColor& textTertiary();
const VTDynamicColor& notchBackground();
const VTDynamicColor& historyInk();
const VTDynamicColor& error();
const VTDynamicColor& warning();
const VTDynamicColor& brand();
const VTDynamicColor& brandOn(); // text and symbols on a brand fill
const VTDynamicColor& focusRing(); // the very same colour as brand()

// The registered colour of that name ("vt.color.…"), or null.
const VTDynamicColor* named(const QString& name);
} // namespace VTColor
