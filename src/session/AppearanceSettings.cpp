/*
 * Turns each assignment of a caption appearance preference on CaptionState into its effects: the
 * value is read back from the state, written to the settings store under its key, and the caption
 * surfaces are asked to reapply what it touches (look, placement, width, sharing or a surface
 * switch). CaptionState calls the matching handler from its setters once its constructor has
 * finished loading. Font and island geometry requests are answered from the same state.
 */
#include "session/AppearanceSettings.h"

#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "session/ports/CaptionSurfaces.h"
#include "session/preferences/CaptionAppearance.h"
#include "session/preferences/PreferenceKeys.h"

namespace K = PreferenceKeys;

AppearanceSettings::AppearanceSettings(CaptionState& state)
    : m_state(state)
{
}

// Writes the raw choice and the user-selected flag before assigning; the assignment turns anything
// but "window" into "island", and with handlers on its handler rewrites the key with that value
// and switches the surface.
void AppearanceSettings::selectCaptionSurface(const QString& surface)
{
    m_state.settings().setValue(K::captionSurface, surface);
    m_state.settings().setValue(K::captionSurfaceUserSelected, true);
    m_state.setCaptionSurface(surface);
}

QFont AppearanceSettings::captionFont(double pointSize, QFont::Weight weight) const
{
    return CaptionAppearance::captionFont(m_state.captionFontFamily(), pointSize, weight);
}

void AppearanceSettings::applyCaptionGeometry()
{
    // Both tests must hold: the window surface in meeting mode, or the island in any other mode,
    // gets nothing.
    if (m_state.effectiveMode() == EffectiveMode::meeting && m_state.captionSurface() == QLatin1String("island"))
        m_state.surfaces().applyWidthSelection();
}

void AppearanceSettings::compactCaptionsAssigned()
{
    m_state.settings().setValue(K::compactCaptions, m_state.compactCaptions());
    m_state.surfaces().applyAppearance();
    m_state.surfaces().applyPlacement(true, false);
}

void AppearanceSettings::captionDisplayAssigned()
{
    m_state.settings().setValue(K::captionDisplay, m_state.captionDisplay());
}

void AppearanceSettings::captionWidthLevelAssigned()
{
    m_state.settings().setValue(K::captionWidthLevel, m_state.captionWidthLevel());
    m_state.surfaces().applyWidthSelection();
}

void AppearanceSettings::captionOpacityAssigned()
{
    m_state.settings().setValue(K::captionOpacity, m_state.captionOpacity());
    m_state.surfaces().applyAppearance();
}

void AppearanceSettings::captionClickThroughAssigned()
{
    m_state.settings().setValue(K::captionClickThrough, m_state.captionClickThrough());
    m_state.surfaces().applyAppearance();
}

void AppearanceSettings::captionsVisibleInScreenShareAssigned()
{
    m_state.settings().setValue(K::captionsInScreenShare, m_state.captionsVisibleInScreenShare());
    m_state.surfaces().applySharing();
}

void AppearanceSettings::captionFontLevelAssigned()
{
    // Font level and family are only persisted here; this handler asks nothing of the surfaces.
    m_state.settings().setValue(K::captionFontLevel, m_state.captionFontLevel());
}

void AppearanceSettings::captionFontFamilyAssigned()
{
    m_state.settings().setValue(K::captionFontFamily, m_state.captionFontFamily());
}

void AppearanceSettings::captionSurfaceAssigned()
{
    m_state.settings().setValue(K::captionSurface, m_state.captionSurface());
    m_state.surfaces().switchSurface(true, true);
}

void AppearanceSettings::islandHeightLevelAssigned()
{
    m_state.settings().setValue(K::islandHeightLevel, m_state.islandHeightLevel());
    // Height reaches the surfaces only through applyCaptionGeometry, so outside the meeting-mode
    // island it is only stored.
    applyCaptionGeometry();
}

void AppearanceSettings::islandCollapseLevelAssigned()
{
    m_state.settings().setValue(K::islandCollapseLevel, m_state.islandCollapseLevel());
    // If the island was dormant, clearing it emits islandDormantChanged, which recomputes
    // wantsIslandExpanded, before the surfaces note the activity.
    m_state.setIslandDormant(false);
    m_state.surfaces().noteIslandActivity();
}

void AppearanceSettings::islandSettingsOpenAssigned()
{
    // No write-back: whether the settings card is open is not stored.
    m_state.surfaces().noteIslandActivity();
}
