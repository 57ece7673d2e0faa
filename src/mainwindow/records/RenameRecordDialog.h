#pragma once
// The modal "重命名记录" dialog: a 360-px field holding the record's title,
// focused, with "好" and "取消". Returns the typed text, or none when the
// user cancelled. Main thread.
#include <QString>

#include <optional>

class QWidget;

namespace RenameRecordDialog {
std::optional<QString> ask(QWidget* parent, const QString& title);
} // namespace RenameRecordDialog
