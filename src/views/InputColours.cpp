/*
 * Attaches to a text input a helper object, parented to the input, which writes design-system
 * colours into the input's palette at once. It writes them again when the appearance changes, the
 * input is shown, or the input gets a new parent. vtInputColours marks the input with a dynamic
 * property, so a second call adds no second helper. The helper is deleted with the input.
 */
#include "views/InputColours.h"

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
        // Colours are resolved against the widget, so they are worked out again once it is shown
        // or moved under another parent.
        if (event->type() == VTAppearance::changeEventType() || event->type() == QEvent::Show
            || event->type() == QEvent::ParentChange)
            apply();
        // Returning false lets the input still handle every event itself.
        return false;
    }

private:
    void apply()
    {
        QPalette pal = m_input->palette();
        // The field's border is drawn a shade darker than the window colour:
        // on the dark surface that shade would vanish, so the dark appearance
        // takes the tertiary text grey for it.
        const bool dark = VTAppearance::of(m_input) == VTAppearanceMode::Dark;
        // The Window role gets the tertiary grey only in the dark appearance. Otherwise it uses
        // the same surfaceBase as the field.
        const QColor window = (dark ? VTColor::textTertiary() : VTColor::surfaceBase()).resolve(m_input);
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Base, VTColor::surfaceBase().resolve(m_input));
            pal.setColor(group, QPalette::Window, window);
            pal.setColor(group, QPalette::Text, VTColor::textPrimary().resolve(m_input));
            pal.setColor(group, QPalette::PlaceholderText, VTColor::textTertiary().resolve(m_input));
            pal.setColor(group, QPalette::Highlight, VTColor::surfaceSelected().resolve(m_input));
            pal.setColor(group, QPalette::HighlightedText, VTColor::textPrimary().resolve(m_input));
        }
        // The palette is set only when a colour differs, which avoids a palette change and repaint
        // when everything is already current.
        if (pal != m_input->palette())
            m_input->setPalette(pal);
    }

    QWidget* m_input;
};
} // namespace

void vtInputColours(QWidget* input)
{
    // A null input is ignored, and the property makes repeated calls on the same input do nothing.
    if (!input || input->property("vtInputColours").toBool())
        return;
    input->setProperty("vtInputColours", true);
    new InputColours(input);
}
