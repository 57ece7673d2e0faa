#pragma once
// What the session asks of the caption surfaces (the island and the desktop caption
// panel) when an appearance preference changes. The surfaces register their own
// implementation; until then the session calls this do-nothing base.
class CaptionSurfaces {
public:
    virtual ~CaptionSurfaces() = default;
    // Hides and drops the old surface, shows the chosen one when something was visible.
    virtual void switchSurface(bool showIfRunning, bool force) { (void)showIfRunning; (void)force; }
    virtual void applyWidthSelection() {}
    virtual void applyAppearance() {}
    virtual void applySharing() {}
    // Places the caption surface for the effective caption mode.
    virtual void applyPlacement(bool force, bool always) { (void)force; (void)always; }
    // Re-places the desktop panel when the window playing the sound moved or
    // changed width.
    virtual void followSource() {}
    // The island saw activity: restart its collapse timer.
    virtual void noteIslandActivity() {}
    virtual void show() {}
    virtual void hide() {}
};
