/*
 * Tracks whether animations should be reduced from one desktop setting read through
 * PortalSettings. The setting is read once at construction and again on each settingChanged signal
 * for the same group and key. changed is emitted only when the resulting flag actually flips.
 */
#include "views/ReducedMotion.h"

#include "platform/PortalSettings.h"

#include <QCoreApplication>

namespace {
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
} // namespace

ReducedMotion& ReducedMotion::shared()
{
    // Made once, on the first call, with the application object as its parent.
    static ReducedMotion* instance = new ReducedMotion(&PortalSettings::shared(), QCoreApplication::instance());
    return *instance;
}

ReducedMotion::ReducedMotion(PortalSettings* portal, QObject* parent)
    : QObject(parent)
{
    if (!portal)
        return;
    // A setting that cannot be read leaves the initial state, motion on, in place.
    if (const std::optional<QVariant> value = portal->read(interfaceGroup, animationsKey))
        apply(*value);
    connect(portal, &PortalSettings::settingChanged, this,
            [this](const QString& group, const QString& key, const QVariant& value) {
                if (group == interfaceGroup && key == animationsKey)
                    apply(value);
            });
}

void ReducedMotion::apply(const QVariant& enableAnimations)
{
    // Only a boolean false reduces motion. A true value or a value of another type keeps motion
    // on.
    const bool reduce = enableAnimations.typeId() == QMetaType::Bool && !enableAnimations.toBool();
    if (reduce == m_on)
        return;
    m_on = reduce;
    Q_EMIT changed(m_on);
}
