#pragma once
// The caption look: the write-back handlers of the appearance preferences and
// what each asks of the caption surfaces, the explicit choice of surface, the
// caption font and the island's geometry.
#include <QFont>
#include <QString>

class CaptionState;

class AppearanceSettings {
public:
    explicit AppearanceSettings(CaptionState& state);

    void selectCaptionSurface(const QString& surface);
    QFont captionFont(double pointSize, QFont::Weight weight) const;
    // Only the island in meeting mode follows the height level.
    void applyCaptionGeometry();

    void compactCaptionsAssigned();
    void captionDisplayAssigned();
    void captionWidthLevelAssigned();
    void captionOpacityAssigned();
    void captionClickThroughAssigned();
    void captionsVisibleInScreenShareAssigned();
    void captionFontLevelAssigned();
    void captionFontFamilyAssigned();
    void captionSurfaceAssigned();
    void islandHeightLevelAssigned();
    void islandCollapseLevelAssigned();
    // Only when the value changed.
    void islandSettingsOpenAssigned();

private:
    CaptionState& m_state;
};
