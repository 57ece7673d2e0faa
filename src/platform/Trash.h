#pragma once
// Moves files and folders to the desktop's Trash, following the freedesktop.org
// Trash specification, so that a file manager lists them and can put them back.
//
// - An item on the filesystem of $XDG_DATA_HOME (default ~/.local/share) goes
//   to the home trash, $XDG_DATA_HOME/Trash/files, with its description in
//   Trash/info/<name>.trashinfo: "Path=" the percent-encoded absolute path
//   and "DeletionDate=" the local time (YYYY-MM-DDThh:mm:ss). Missing folders
//   are created (mode 0700).
// - An item on another filesystem goes to $topdir/.Trash-$uid of its mount
//   point (Path= then relative to $topdir); when that cannot be used, the call
//   fails. Nothing is ever deleted.
// - The name in the trash is the item's own name or, when taken, a free one
//   ("a.2.md", "a.3.md", ...): a name is claimed by creating its info file
//   exclusively, so two callers never pick the same one.
//
// Any thread.
#include <QString>

namespace Trash {

// The item's path inside the trash, or an empty text with `error` (when given)
// saying why nothing moved.
QString moveToTrash(const QString& path, QString* error = nullptr);

// After an item was taken back out of the trash by a plain move: removes the
// info file that described it, so the trash lists no ghost. Does nothing while
// something still has `trashedPath`, or when it is not inside a trash's files/.
void discardInfo(const QString& trashedPath);

// The home trash folder ($XDG_DATA_HOME/Trash), whether it exists or not.
QString homeTrash();

} // namespace Trash
