/*
 * Defines the main window's log category and names a focused widget by the first non-empty of
 * accessible name, button text and object name, falling back to the class name.
 */
#include "mainwindow/MainWindowLog.h"

#include <QAbstractButton>
#include <QWidget>

Q_LOGGING_CATEGORY(lcMainWindow, "vantorel.mainwindow")

QString mainWindowFocusName(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    if (!widget->accessibleName().isEmpty())
        return widget->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
        return button->text();
    if (!widget->objectName().isEmpty())
        return widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className());
}
