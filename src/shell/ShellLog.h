#pragma once
// The shell's log category.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcShell)
