#include "surfaces/rules/CaptionSurfacePreference.h"

#include "platform/SettingsStore.h"

namespace CaptionSurfacePreference {

QString load(SettingsStore& settings)
{
    const QString island = QStringLiteral("island");
    const QString surfaceKey = QStringLiteral("captionSurface");
    const QString markerKey = QStringLiteral("captionSurfaceNotchDefaultV1");
    if (!settings.boolean(markerKey).value_or(false)) {
        if (!settings.boolean(QStringLiteral("captionSurfaceUserSelected")).value_or(false))
            settings.setValue(surfaceKey, island);
        settings.setValue(markerKey, true);
    }
    return settings.string(surfaceKey).value_or(island);
}

} // namespace CaptionSurfacePreference
