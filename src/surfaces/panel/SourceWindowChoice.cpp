/*
 * Picks the topmost stacked window that belongs to a playing process and passes every layer,
 * visibility, desktop and size filter.
 */
#include "surfaces/panel/SourceWindowChoice.h"

namespace SourceWindowChoice {

std::optional<QRect> front(const QList<X11ClientWindow>& topFirst, const QList<qint64>& pids, long currentDesktop)
{
    if (pids.isEmpty())
        return std::nullopt;
    constexpr long everyDesktop = 0xFFFFFFFFL;
    for (const X11ClientWindow& w : topFirst) {
        // A PID of zero or below never matches, even if it is listed in pids.
        if (w.pid <= 0 || !pids.contains(w.pid))
            continue;
        if (!w.normalType || w.above || w.below || !w.viewable || w.hidden)
            continue;
        // A window without a desktop property passes this test.
        if (w.desktop && *w.desktop != currentDesktop && *w.desktop != everyDesktop)
            continue;
        // The comparisons are strict, so a frame exactly 300 wide or 200 tall is rejected.
        if (w.outerFrame.width() <= minimumWidth || w.outerFrame.height() <= minimumHeight)
            continue;
        return w.outerFrame;
    }
    return std::nullopt;
}

} // namespace SourceWindowChoice
