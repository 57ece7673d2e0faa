#pragma once
// Asks the EWMH window manager to add states to a mapped top-level window
// (_NET_WM_STATE client messages): "above" keeps it over others, "sticky"
// shows it on every desktop. Only on the xcb platform; elsewhere, or without
// a window manager, nothing happens. Main thread.
#include <QStringList>

namespace X11WindowState {
// `states` are EWMH names such as "_NET_WM_STATE_ABOVE"; at most two per message.
void add(unsigned long window, const QStringList& states);
// Moves the window to every desktop (_NET_WM_DESKTOP 0xFFFFFFFF): what managers
// without the sticky state (openbox) offer instead.
void showOnAllDesktops(unsigned long window);
} // namespace X11WindowState
