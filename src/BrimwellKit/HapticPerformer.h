#pragma once
// A haptic tick when the pointer enters or leaves the content. Linux desktops
// have no such device, so the default does nothing; tests count the calls.
class HapticPerformer {
public:
    virtual ~HapticPerformer() = default;
    // The "alignment" pattern at the default time.
    virtual void performAlignment() {}

    static HapticPerformer& none()
    {
        static HapticPerformer silent;
        return silent;
    }
};
