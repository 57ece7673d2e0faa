#pragma once
// Log category of the application shell (tray item, delegate, quitting).
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
