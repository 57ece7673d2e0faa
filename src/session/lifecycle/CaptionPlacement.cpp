/*
 * Works out the caption mode in force from the chosen mode and, in automatic mode, from the
 * microphone users, and places the surface through the state's surfaces port.
 */
#include "session/lifecycle/CaptionPlacement.h"

#include "session/CaptionState.h"
#include "session/lifecycle/MicUsers.h"
#include "session/ports/CaptionSurfaces.h"

CaptionPlacement::CaptionPlacement(CaptionState& state)
    : m_state(state)
    , m_micUsers([] { return MicUsers::list(); })
{
}

EffectiveMode CaptionPlacement::effectiveMode(CaptionMode mode, const MicUsersQuery& micUsers)
{
    switch (mode) {
    case CaptionMode::meeting:
        return EffectiveMode::meeting;
    case CaptionMode::video:
        return EffectiveMode::video;
    case CaptionMode::automatic:
        // Automatic mode with no query set counts as video; any process listed makes it meeting.
        return micUsers && !micUsers().isEmpty() ? EffectiveMode::meeting : EffectiveMode::video;
    }
    // Reached only for a value outside the enum's cases.
    return EffectiveMode::meeting;
}

void CaptionPlacement::applyPlacement(bool force, bool always)
{
    CaptionState& s = m_state;
    const EffectiveMode mode = effectiveMode(s.captionMode(), m_micUsers);
    // An unchanged mode with neither force nor always leaves the surfaces alone.
    if (mode == s.effectiveMode() && !force && !always)
        return;
    const auto usesIsland = [&s] {
        return s.effectiveMode() == EffectiveMode::meeting && s.captionSurface() == QLatin1String("island");
    };
    // Island use is read before and after the mode change. The surface is switched only when it
    // flips, for example from meeting with the island to video.
    const bool usedIsland = usesIsland();
    s.setEffectiveMode(mode);
    if (usedIsland != usesIsland())
        s.surfaces().switchSurface(false, force);
    s.surfaces().applyPlacement(force, always);
}

void CaptionPlacement::restoreUserPrefs()
{
    CaptionState& s = m_state;
    if (savedCaptionMode) {
        // std::exchange empties each saved value, so a second call restores nothing.
        s.setCaptionMode(*std::exchange(savedCaptionMode, std::nullopt));
    }
    if (savedLocale)
        s.setLocaleID(*std::exchange(savedLocale, std::nullopt));
    if (savedTarget)
        s.setTargetLang(*std::exchange(savedTarget, std::nullopt));
}
