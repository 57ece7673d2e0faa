#pragma once
// The application's desktop entry: how desktops list the application and hand
// vantorel:// links (the browser sign-in's callback) to it. Installed for the
// user alone under $XDG_DATA_HOME, never system-wide.
#include <QString>

namespace DesktopEntry {
// The entry's text for the program at `executable` (an absolute path).
QString text(const QString& executable);
// Writes the entry and the icon images under `dataHome` (empty: $XDG_DATA_HOME,
// else ~/.local/share) when they differ from what is there, then makes the
// entry the handler of vantorel:// links (xdg-mime, update-desktop-database
// when installed; started, not awaited). False when a file could not be written.
bool install(const QString& executable, QString dataHome = {});
} // namespace DesktopEntry
