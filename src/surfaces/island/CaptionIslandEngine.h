#pragma once
// What the caption panel controller asks of the notch-kit island
// (IslandNotchController); tests give it stand-ins.
#include <functional>

class CaptionIslandEngine {
public:
    virtual ~CaptionIslandEngine() = default;
    // The island surface is wanted (set by show, cleared by hide).
    virtual bool visible() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void hide() = 0;
    // Brings presenter, window and the session's islandExpanded in line with its wish.
    virtual void sync(bool force) = 0;
    // Re-applies the window rules to the current island window.
    virtual void applyWindowPolicy() = 0;
    // Re-sizes the island window for its content: growing at once, shrinking late.
    virtual void resizeToContent() = 0;
    // Caption activity: ends dormancy and restarts the collapse timer.
    virtual void noteActivity() = 0;
    // How the island learns whether the panel-drawn island is on screen.
    virtual void setPanelIslandVisible(std::function<bool()> query) = 0;
};
