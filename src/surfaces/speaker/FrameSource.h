#pragma once
// A running capture of a window's frames, as the speaker locator holds it.
// Nothing on Linux captures another application's window for it, so no
// implementation exists and the locator's stream stays empty.
#include <functional>

class FrameSource {
public:
    virtual ~FrameSource() = default;
    // Stops delivering frames; `done` runs once it has (an error counts as done).
    virtual void stopCapture(std::function<void()> done) = 0;
};
