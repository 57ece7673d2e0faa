#pragma once
// Whether the desktop asks for less motion: the settings portal's
// "enable-animations" of "org.gnome.desktop.interface" set to false. Followed
// live; without a bus, a portal or the setting, motion stays on. Main thread.
#include <QObject>

class PortalSettings;

class ReducedMotion : public QObject {
    Q_OBJECT
public:
    // The instance over the session bus's portal, created on first use.
    static ReducedMotion& shared();

    // Follows `portal` (may be null: motion stays on).
    explicit ReducedMotion(PortalSettings* portal, QObject* parent = nullptr);

    bool isOn() const { return m_on; }

Q_SIGNALS:
    void changed(bool reduce);

private:
    void apply(const QVariant& enableAnimations);

    bool m_on = false;
};
