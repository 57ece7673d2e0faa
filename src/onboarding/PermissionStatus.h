#pragma once
// Where one permission of the first-run permissions page stands. The order
// matters: every status after `granted` offers the "查看说明" button.
#include <QString>

enum class PermissionStatus {
    unknown,       // not checked yet: the row offers "允许"
    prompted,      // being checked now: a spinner and "未允许"
    granted,       // works: "已允许"
    denied,        // refused (nothing on this desktop reports it)
    needsSettings, // cannot work until the user changes something outside the application
    unconfirmed,   // capture started but heard nothing
};

// The status line a row shows for `status` when the page gives it no text of
// its own; `why` is the row's explanation, shown while nothing is known.
QString permissionStatusText(PermissionStatus status, const QString& why);

// Whether the row's control is the explanation button.
inline bool permissionOffersHelp(PermissionStatus status)
{
    return static_cast<int>(status) > static_cast<int>(PermissionStatus::granted);
}
