#pragma once
// What Qt does not say for a panel on X11: the window states that keep it above
// other windows, on every desktop and off the taskbar and pager, and an input
// region so that clicks outside the drawn outline reach the windows beneath
// (X11 passes no clicks through transparent pixels). Does nothing on another
// platform.
#include <QRegion>

class QWidget;

namespace X11WindowHints {

bool available();
// _NET_WM_STATE ABOVE, STICKY, SKIP_TASKBAR and SKIP_PAGER, and _NET_WM_DESKTOP
// "all", written before the window is mapped (Qt keeps them when it maps it).
void setPanelStates(QWidget* window);
// The region of the window that takes pointer input (window coordinates).
void setInputRegion(QWidget* window, const QRegion& region);

} // namespace X11WindowHints
