/*
 * Loads the stored caption surface by handing the whole job to
 * CaptionPreferences::loadStoredCaptionSurface.
 */
#include "surfaces/rules/CaptionSurfacePreference.h"

#include "session/preferences/CaptionPreferences.h"

namespace CaptionSurfacePreference {

QString load(SettingsStore& settings)
{
    return CaptionPreferences::loadStoredCaptionSurface(settings);
}

} // namespace CaptionSurfacePreference
