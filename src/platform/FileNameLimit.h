#pragma once
// The longest name, in bytes, that a folder's file system takes: 255 on most,
// about 143 on an encrypted home folder (eCryptfs). Any thread.
#include <QString>

namespace FileNameLimit {

// The most a file system's limit is taken as (NAME_MAX).
constexpr qsizetype usual = 255;

// The name limit of the file system that holds `folder`, asked of the folder
// or, while it does not exist yet, of its nearest existing parent. A file
// system that states no limit, or more than the usual one, gives the usual
// one.
qsizetype of(const QString& folder);

} // namespace FileNameLimit
