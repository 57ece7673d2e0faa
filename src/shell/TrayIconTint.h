#pragma once
// The colour the tray icons are drawn in. Desktop trays show images as they are
// (they do not tint them), so the icons take the colour the tray host asks for
// in _NET_SYSTEM_TRAY_COLORS, or else the design system's primary text colour
// of the current appearance. Main thread.
#include "foundation/ui/VTAppearance.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class X11TrayColors;

class TrayIconTint : public QObject {
    Q_OBJECT
public:
    // Follows the tray host of the X display (when there is one) and the shared appearance.
    static TrayIconTint& shared();

    // `trayColors` may be null (no tray host to ask).
    TrayIconTint(VTAppearance& appearance, X11TrayColors* trayColors, QObject* parent = nullptr);

    QColor color() const { return m_color; }

Q_SIGNALS:
    // The colour changed; tray icons drawn before are out of date.
    void changed(const QColor& color);

private:
    QColor resolve() const;
    void update();

    QPointer<VTAppearance> m_appearance;
    QPointer<X11TrayColors> m_trayColors;
    QColor m_color;
};
