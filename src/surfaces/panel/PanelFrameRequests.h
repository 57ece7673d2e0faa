#pragma once
// The frames the controller asked the window manager for since the user last
// moved the panel. A glide asks for a frame per step; under load the manager's
// answers arrive after the glide has ended, and Qt may take a window's size
// from one answer and its place from another. A frame change that answers
// these requests is ours, not the user's.
#include <QRect>

#include <deque>

class PanelFrameRequests {
public:
    // Forgets what was asked and takes `frame` as the one frame asked for
    // (a user's move, or a frame the window had before anything was asked).
    void reset(const QRect& frame);
    void asked(const QRect& frame);
    // Whether a new window frame (`client` area, `outer` frame with the
    // decoration) answers the requests: a size asked for, put where a request
    // asked, by its client area or by its frame, within one pixel.
    bool answers(const QRect& client, const QRect& outer) const;

    // Only the latest requests count: a few glides' worth.
    static constexpr std::size_t kLimit = 64;

private:
    std::deque<QRect> m_asked;
};
