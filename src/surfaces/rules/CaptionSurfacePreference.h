#pragma once
// The stored caption surface ("captionSurface"), with its one-time reset to the
// island: on the first run that sets "captionSurfaceNotchDefaultV1", a surface
// the user never picked ("captionSurfaceUserSelected") becomes "island".
#include <QString>

class SettingsStore;

namespace CaptionSurfacePreference {
// The stored surface after the reset, or "island" when none is stored. The value
// is returned as stored, not validated: callers decide with usesIsland().
QString load(SettingsStore& settings);
} // namespace CaptionSurfacePreference
