#pragma once
// Recognises a double tap of the left Super key: two clean taps, each shorter
// than 0.3 s, the second released less than 0.4 s after the first. A tap is
// spoiled by any other key or button pressed while Super is down; another
// modifier key cancels a pending first tap, as does pressing Super while Shift,
// Control or Alt is held. Pure: it keeps only its flags and the times it was given.
#include <optional>

class DoubleTapDetector {
public:
    enum class Key {
        superLeft,     // the key that is tapped
        otherModifier, // Super_R, Shift, Control, Alt, Caps Lock
        other,         // any other key
    };

    // One key going down or up; `modifiersHeld` says whether Shift, Control or
    // Alt is held at that moment; `time` in seconds. True when this event
    // completes a double tap.
    bool key(Key key, bool down, bool modifiersHeld, double time);
    // A mouse button, wheel step included.
    void pointerButton() { m_dirtyDuringPress = true; }

    void reset() { *this = DoubleTapDetector(); }

private:
    bool m_dirtyDuringPress = false;
    bool m_superHeld = false; // held keys repeat their press; only the first counts
    std::optional<double> m_superDownAt;
    std::optional<double> m_lastSuperUp;
};
