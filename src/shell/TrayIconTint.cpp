/*
 * Picks the tray icon colour: the tray host's published foreground when there is one, or else the
 * primary text colour for the system appearance. It resolves the colour again whenever either
 * source reports a change, and emits changed only for a different colour.
 */
#include "shell/TrayIconTint.h"

#include "foundation/ui/VTColor.h"
#include "platform/X11TrayColors.h"

#include <QCoreApplication>

TrayIconTint& TrayIconTint::shared()
{
    // Created once and parented to the application object, with the tray colour reader parented
    // there too.
    static TrayIconTint* instance = [] {
        auto* trayColors = new X11TrayColors(QCoreApplication::instance());
        return new TrayIconTint(VTAppearance::shared(), trayColors, QCoreApplication::instance());
    }();
    return *instance;
}

TrayIconTint::TrayIconTint(VTAppearance& appearance, X11TrayColors* trayColors, QObject* parent)
    : QObject(parent)
    , m_appearance(&appearance)
    , m_trayColors(trayColors)
{
    connect(&appearance, &VTAppearance::systemChanged, this, &TrayIconTint::update);
    if (trayColors)
        connect(trayColors, &X11TrayColors::foregroundChanged, this, &TrayIconTint::update);
    m_color = resolve();
}

QColor TrayIconTint::resolve() const
{
    if (m_trayColors) {
        if (const auto published = m_trayColors->foreground())
            return *published;
    }
    // If the appearance object is gone (the QPointer is then null), light mode is assumed.
    const VTAppearanceMode mode = m_appearance ? m_appearance->system() : VTAppearanceMode::Light;
    return VTColor::textPrimary().resolve(mode);
}

void TrayIconTint::update()
{
    const QColor color = resolve();
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed(m_color);
}
