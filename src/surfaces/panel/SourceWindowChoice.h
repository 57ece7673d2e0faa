#pragma once
// Which listed window carries the sound: from the top of the stacking order,
// the first window of one of the playing processes that is of the normal
// layer (type normal or none, neither above nor below), viewable, not hidden,
// on the current desktop (or on all), and whose outer frame is wider than 300
// and taller than 200.
#include "platform/X11WindowList.h"

#include <QList>
#include <QRect>
#include <optional>

namespace SourceWindowChoice {
inline constexpr int minimumWidth = 300;  // a source is wider than this
inline constexpr int minimumHeight = 200; // and taller than this

// The outer frame of the source in root coordinates; none when no window qualifies.
std::optional<QRect> front(const QList<X11ClientWindow>& topFirst, const QList<qint64>& pids, long currentDesktop);
} // namespace SourceWindowChoice
