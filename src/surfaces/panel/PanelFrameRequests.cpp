/*
 * Keeps a bounded history of the frames asked for, which a user's move resets to a single frame.
 * It reports whether a frame the window manager reports matches that history.
 */
#include "surfaces/panel/PanelFrameRequests.h"

#include <algorithm>

void PanelFrameRequests::reset(const QRect& frame)
{
    m_asked.clear();
    m_asked.push_back(frame);
}

void PanelFrameRequests::asked(const QRect& frame)
{
    // Skipping a repeat of the last request keeps repeated glide steps from pushing older requests
    // out of the limit.
    if (!m_asked.empty() && m_asked.back() == frame)
        return;
    m_asked.push_back(frame);
    while (m_asked.size() > kLimit)
        m_asked.pop_front();
}

bool PanelFrameRequests::answers(const QRect& client, const QRect& outer) const
{
    const auto placedAt = [&](const QRect& asked) {
        return (client.topLeft() - asked.topLeft()).manhattanLength() <= 1
            || (outer.topLeft() - asked.topLeft()).manhattanLength() <= 1;
    };
    const auto sized = [&](const QRect& asked) { return asked.size() == client.size(); };
    // Size and position are matched separately, possibly against different requests, because the
    // reported frame may combine two answers.
    return std::any_of(m_asked.begin(), m_asked.end(), sized) && std::any_of(m_asked.begin(), m_asked.end(), placedAt);
}
