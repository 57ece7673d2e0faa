#pragma once
// Which caption surface is in use: the island only in meeting mode with the
// surface "island" exactly; every other value ("window", "", "Island", ...)
// means the desktop caption panel. The feed and the controllers ask this one rule.
#include "session/records/CaptionMode.h"

#include <QString>

namespace CaptionSurfaceChoice {
inline bool usesIsland(EffectiveMode mode, const QString& surface)
{
    return mode == EffectiveMode::meeting && surface == QLatin1String("island");
}

// Over anything with effectiveMode() and captionSurface() (the session object).
template <class Session>
bool usesIsland(const Session& session)
{
    return usesIsland(session.effectiveMode(), session.captionSurface());
}
} // namespace CaptionSurfaceChoice
