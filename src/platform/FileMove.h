#pragma once
// Moving a file or folder to a new name without ever replacing what is there.
//
// rename(2) replaces an existing target silently, so a file that appears
// between a caller's check and its move (a transcript the session has just
// written) would be lost. moveNoReplace() uses renameat2 with RENAME_NOREPLACE;
// where the filesystem does not offer that flag it links the new name and
// unlinks the old one (link refuses an existing name too). Across filesystems
// a regular file is copied to a freshly created target (exclusive create),
// flushed, and only then is the source removed.
//
// moveNoReplaceAt() takes the names relative to open folders: a caller that
// holds its folder open moves within that folder even when another folder has
// been put in its place under its path meanwhile.
//
// Any thread.
#include <QString>

namespace FileMove {

// 0 on success, else the errno of the step that failed: EEXIST when something
// exists at `to` (nothing moved then).
int moveNoReplace(const QString& from, const QString& to);
// The same with `from` relative to the open folder `fromFolder` and `to`
// relative to `toFolder` (either may be AT_FDCWD, or the name a full path).
int moveNoReplaceAt(int fromFolder, const QString& from, int toFolder, const QString& to);

// Whether anything (a file, a folder, a dangling symbolic link) has this path.
bool exists(const QString& path);

// Creates `path` and any missing parents (mode 0700 for new folders when
// `privateMode`, else 0777 less the umask). 0, or the errno of the failure:
// ENOTDIR when a path component is not a folder.
int makeFolders(const QString& path, bool privateMode = false);

} // namespace FileMove
