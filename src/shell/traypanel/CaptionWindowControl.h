#pragma once
// What the tray panel's command rows do with the caption surface.
class CaptionWindowControl {
public:
    virtual ~CaptionWindowControl() = default;
    // The desktop caption panel or the island is on screen.
    virtual bool visible() const = 0;
    virtual void toggleVisible() = 0;
    virtual void show() = 0;
    // Places the surface again; `force` also when the user has moved it.
    virtual void place(bool force) = 0;
};
