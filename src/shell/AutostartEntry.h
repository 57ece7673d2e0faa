#pragma once
// "Launch at login" on a freedesktop desktop: the XDG autostart entry
// $XDG_CONFIG_HOME/autostart/vantorel.desktop, which starts the binary that was
// running when the entry was written. Main thread.
#include <QByteArray>
#include <QString>

#include <optional>

namespace AutostartEntry {

// Where the entry lives.
QString path();

// The entry exists and says neither Hidden=true nor X-GNOME-Autostart-enabled=false.
bool isEnabled();

// Creates the folder and writes the entry for `program` (default: this running
// binary) in one step. Gives the failure as a user-visible message naming the
// system's reason, or none.
std::optional<QString> install();
std::optional<QString> installFor(const QString& program);

// Removes the entry; an entry that is already missing counts as success.
std::optional<QString> remove();

// The entry's text for `program` (an absolute path), quoted as the desktop-entry
// format wants.
QByteArray contentFor(const QString& program);

// Whether the text of an entry leaves it switched on.
bool contentEnabled(const QByteArray& content);

} // namespace AutostartEntry
