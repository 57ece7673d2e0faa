#pragma once
// Puts caption text on the clipboard as plain text. Nothing to copy leaves the
// clipboard as it was: the user's earlier text is never wiped by an empty copy.
#include <QString>

namespace CaptionClipboard {
// False (and the clipboard untouched) when `text` is empty.
bool copy(const QString& text);
} // namespace CaptionClipboard
