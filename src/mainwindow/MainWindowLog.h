#pragma once
// Log category of the main window: the page shown and where the keyboard focus
// went (info level), so a person or a driving process can follow the window
// from its log.
#include <QLoggingCategory>

class QWidget;

Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)

// How a focused control is named in the log: its accessible name, else its
// text (buttons), else its object name, else its class.
QString mainWindowFocusName(const QWidget* widget);
