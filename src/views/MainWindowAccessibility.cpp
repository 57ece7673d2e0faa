/*
 * Supplies Qt's accessibility layer with interfaces for two widget types. A page container is
 * reported as a grouping, and the download progress bar as a single progress-bar element with its
 * own name and value. The factory is registered with QAccessible once per process, on the first
 * call from either widget's constructor. Every other object gets null from it, which leaves Qt's
 * own interfaces in place.
 */
#include "views/MainWindowAccessibility.h"

#include "views/KeyboardPage.h"
#include "views/ModelDownloadProgress.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <mutex>

namespace {
// A page: one group named by its identifier; its controls are its children.
class PageAccessible : public QAccessibleWidget {
public:
    explicit PageAccessible(KeyboardPage* page) : QAccessibleWidget(page, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        // A page with no accessible name reports an empty name instead of falling back to the base
        // class's text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return {};
        return QAccessibleWidget::text(t);
    }
};

// The progress bar is read as one element: its parts are not.
class ProgressAccessible : public QAccessibleWidget {
public:
    explicit ProgressAccessible(ModelDownloadProgress* progress) : QAccessibleWidget(progress, QAccessible::ProgressBar)
    {
    }

    ModelDownloadProgress* progress() const { return static_cast<ModelDownloadProgress*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // Name and value come from the widget, so they show the same truncated percent as the
        // visible label.
        if (t == QAccessible::Name)
            return progress()->accessibleLabel();
        if (t == QAccessible::Value)
            return progress()->accessibleValue();
        return QAccessibleWidget::text(t);
    }

    // Reporting no children stops the inner bar and percent label from being reached as separate
    // elements.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // Non-widgets and nulls are left to Qt's default handling.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* page = qobject_cast<KeyboardPage*>(object))
        return new PageAccessible(page);
    if (auto* progress = qobject_cast<ModelDownloadProgress*>(object))
        return new ProgressAccessible(progress);
    return nullptr;
}
} // namespace

void ensureMainWindowAccessibility()
{
    static std::once_flag once;
    // call_once installs the factory a single time, however many pages or progress bars call this
    // and from whichever thread.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}
