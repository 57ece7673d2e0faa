#pragma once
// What the user reads when a file operation fails with an errno value: our
// own words in the UI language for the common ones, so that a Chinese screen
// does not show "Not a directory". The system's own text stays available as
// a detail (for the log). Any thread.
#include <QString>

namespace SystemErrorText {

// Our text for ENOENT, EACCES, EROFS, ENOSPC, ENOTDIR, EEXIST and EISDIR,
// looked up in the UI language; empty for any other value.
QString ours(int code);

// The system's text for `code` ("Not a directory").
QString system(int code);

// For the user: ours when there is one, else the system's text.
QString describe(int code);

} // namespace SystemErrorText
