/*
 * Ties an input widget's palette to the app's dynamic colours and reapplies them on an appearance
 * change, a show or a reparent. vtInputColours attaches at most one helper per widget and marks it
 * with a dynamic property. The helper is a child of the input, so it is destroyed with it.
 */
#include "mainwindow/common/InputColours.h"

#include "foundation/ui/VTColor.h"

#include <QEvent>
#include <QWidget>

namespace {
class InputColours : public QObject {
public:
    explicit InputColours(QWidget* input) : QObject(input), m_input(input)
    {
        input->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == VTAppearance::changeEventType() || event->type() == QEvent::Show
            || event->type() == QEvent::ParentChange)
            apply();
        // Returning false lets the input still receive every event; the filter only watches for
        // its three event types.
        return false;
    }

private:
    void apply()
    {
        QPalette pal = m_input->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Base, VTColor::surfaceBase().resolve(m_input));
            pal.setColor(group, QPalette::Window, VTColor::surfaceBase().resolve(m_input));
            pal.setColor(group, QPalette::Text, VTColor::textPrimary().resolve(m_input));
            pal.setColor(group, QPalette::PlaceholderText, VTColor::textTertiary().resolve(m_input));
            pal.setColor(group, QPalette::Highlight, VTColor::surfaceSelected().resolve(m_input));
            pal.setColor(group, QPalette::HighlightedText, VTColor::textPrimary().resolve(m_input));
        }
        // Comparing first means a repeated show with unchanged colours leaves the palette
        // untouched.
        if (pal != m_input->palette())
            m_input->setPalette(pal);
    }

    QWidget* m_input;
};
} // namespace

void vtInputColours(QWidget* input)
{
    // A null input, or one already marked, returns at once, so repeated calls never stack filters.
    if (!input || input->property("vtInputColours").toBool())
        return;
    input->setProperty("vtInputColours", true);
    new InputColours(input);
}
