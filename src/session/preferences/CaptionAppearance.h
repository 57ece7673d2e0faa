#pragma once
// The rules of the caption look that do not depend on the session: the caption
// font of a family choice, and whether the island should be expanded.
#include <QFont>
#include <QString>

namespace CaptionAppearance {
// The font of `pointSize` and `weight` in the design `family` names: "rounded"
// (a rounded family when fontconfig has one, else the default), "serif",
// "mono", anything else (exact, case-sensitive comparison) the default.
QFont captionFont(const QString& family, double pointSize, QFont::Weight weight);
// The first installed family whose name says it is rounded; empty when none.
QString roundedFamily();

struct IslandInputs {
    bool settingsOpen = false;
    bool hasBanner = false;
    bool paused = false;
    bool hasVisibleChunks = false;
    bool hasPendingText = false; // pendingEn or pendingDraft not empty
    bool dormant = false;
};
bool hasIslandContent(const IslandInputs& in);
// An open settings card always expands; otherwise only content does, and a
// dormant island stays collapsed unless a banner or a pause is shown.
bool wantsIslandExpanded(const IslandInputs& in);
} // namespace CaptionAppearance
