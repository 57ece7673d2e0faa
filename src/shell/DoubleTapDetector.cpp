/*
 * Turns key and pointer events into a yes when they complete a double tap of left Super. It keeps
 * only the current tap's press time and the release time of a pending first tap.
 */
#include "shell/DoubleTapDetector.h"

namespace {
constexpr double longestTap = 0.3;
constexpr double pairWindow = 0.4;
} // namespace

bool DoubleTapDetector::key(Key key, bool down, bool modifiersHeld, double time)
{
    switch (key) {
    case Key::other:
        if (down)
            m_dirtyDuringPress = true;
        return false;
    case Key::otherModifier:
        m_lastSuperUp.reset();
        m_superDownAt.reset();
        m_dirtyDuringPress = true;
        return false;
    case Key::superLeft:
        break;
    }

    if (down) {
        if (m_superHeld)
            return false;
        m_superHeld = true;
        if (modifiersHeld) {
            m_lastSuperUp.reset();
            return false;
        }
        m_superDownAt = time;
        m_dirtyDuringPress = false;
        return false;
    }

    m_superHeld = false;
    if (!m_superDownAt)
        return false;
    const double pressedAt = *m_superDownAt;
    m_superDownAt.reset();
    // A press that saw another key, or lasted 0.3 s or more (down at 1.0, up at 1.35), cannot
    // start a pair, so any pending tap is dropped too.
    if (m_dirtyDuringPress || time - pressedAt >= longestTap) {
        m_lastSuperUp.reset();
        return false;
    }
    // First tap up at 2.0 and second up at 2.35 gives 0.35 < 0.4, so true. The pending tap is
    // cleared, so a third tap starts a new pair.
    if (m_lastSuperUp && time - *m_lastSuperUp < pairWindow) {
        m_lastSuperUp.reset();
        return true;
    }
    m_lastSuperUp = time;
    return false;
}
