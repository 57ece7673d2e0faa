/*
 * Gives the design system's custom-painted widgets their accessibility interfaces through one
 * factory, which Qt consults when it first needs an interface for an object. The factory chooses
 * an interface class by the object's type: switches, segments (buttons whose parent is a picker),
 * other buttons, pickers, page titles, focus outlines, and widgets carrying the hidden property.
 * Each interface reads names and states from its widget at the moment it is asked, so nothing is
 * copied. vtEnsureAccessibility installs the factory once, and vtHideFromAccessibility marks a
 * widget for the invisible interface.
 */
#include "foundation/ui/VTAccessibility.h"

#include "foundation/ui/MainPageTitle.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "foundation/ui/VTSegmentedPicker.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QRegularExpression>
#include <mutex>

namespace {
// Removes each single & that marks a mnemonic. The lookahead skips an & that is followed by
// another &, so "&Save" reads "Save" and, in "A&&B", only the second & matches, leaving "A&B".
QString stripMnemonic(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text;
}

// The role is chosen from the button's style when the interface is built: Link style reads as a
// link, every other style as a button.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(VTButton* button)
        : QAccessibleWidget(button, button->buttonStyle() == VTButton::Style::Link ? QAccessible::Link
                                                                                   : QAccessible::Button)
    {
    }

    VTButton* button() const { return static_cast<VTButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            // An explicit accessible name wins; otherwise the visible text is used, without its
            // mnemonic marker.
            const QString name = button()->accessibleName();
            return name.isEmpty() ? stripMnemonic(button()->text()) : name;
        }
        // The tooltip stands in for help only when no accessible description is set.
        if (t == QAccessible::Help && button()->accessibleDescription().isEmpty())
            return button()->toolTip();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Pressed mirrors whether the button is held down. Selection is reported only for selected
        // buttons, so unselected ones don't claim to be selectable.
        s.pressed = button()->isDown();
        if (button()->isSelected()) {
            s.selectable = true;
            s.selected = true;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Press is handled here; animateClick shows the pressed look and then clicks. A disabled
        // button ignores it, but the action still counts as handled and does not reach the base
        // class.
        if (action == pressAction()) {
            if (button()->isEnabled())
                button()->animateClick();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// Presents a VTNativeSwitch as a check box named by its accessibleLabel, with its checked state
// read from the control.
class SwitchAccessible : public QAccessibleWidget {
public:
    explicit SwitchAccessible(VTNativeSwitch* control) : QAccessibleWidget(control, QAccessible::CheckBox) {}

    VTNativeSwitch* control() const { return static_cast<VTNativeSwitch*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return control()->accessibleLabel();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = control()->isChecked();
        return s;
    }

    // The label is part of the control, not a child of it.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        return QStringList{toggleAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        // Toggle and press both go to accessibilityPress, so assistive tools and the switch share
        // one path for changing it.
        if (action == toggleAction() || action == pressAction()) {
            control()->accessibilityPress();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// The picker reads as one segmented control: named by its title, valued by the
// label of the first option equal to the selection (empty when none is), with
// its segments as radio buttons.
class PickerAccessible : public QAccessibleWidget {
public:
    // Grouping is the role; the segments below are its children.
    explicit PickerAccessible(VTSegmentedPicker* picker) : QAccessibleWidget(picker, QAccessible::Grouping) {}

    VTSegmentedPicker* picker() const { return static_cast<VTSegmentedPicker*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // The title names the picker only when no explicit accessible name is set.
        if (t == QAccessible::Name && picker()->accessibleName().isEmpty())
            return picker()->title();
        if (t == QAccessible::Value) {
            // A negative selectedIndex means no selection and gives an empty value; otherwise the
            // value is the first member of that option's pair.
            const int index = picker()->selectedIndex();
            return index < 0 ? QString() : picker()->options().at(index).first;
        }
        return QAccessibleWidget::text(t);
    }

    // The children are the picker's segments in its own order, so child(i) and indexOfChild agree
    // on every index.
    int childCount() const override { return int(picker()->segments().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const auto segments = picker()->segments();
        if (index < 0 || index >= segments.size())
            return nullptr;
        // Asks Qt rather than building the interface here, so each segment gets its
        // SegmentAccessible from the factory; out-of-range indexes give null.
        return QAccessible::queryAccessibleInterface(segments.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        const auto segments = picker()->segments();
        for (int i = 0; i < segments.size(); ++i) {
            // Matches by the underlying widget, since interfaces for one segment are compared
            // through the object they wrap.
            if (segments.at(i) == child->object())
                return i;
        }
        return -1;
    }
};

// One segment of a picker: a radio button named "title, label"; pressing it
// selects its option at once, as a click does.
class SegmentAccessible : public QAccessibleWidget {
public:
    // The picker is passed in by the factory, which found it as the segment's parent widget.
    SegmentAccessible(VTButton* segment, VTSegmentedPicker* picker)
        : QAccessibleWidget(segment, QAccessible::RadioButton), m_picker(picker)
    {
    }

    VTButton* segment() const { return static_cast<VTButton*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // Prefixes the picker title, e.g. title "Theme" and segment text "&Dark" give "Theme,
        // Dark".
        if (t == QAccessible::Name)
            return m_picker->title() + QStringLiteral(", ") + stripMnemonic(segment()->text());
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        // Both checked and selected are set, so tools that read either state see the current
        // choice.
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = segment()->isSelected();
        s.selectable = true;
        s.selected = segment()->isSelected();
        return s;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action == pressAction()) {
            // Requires both the segment and its picker to be enabled; click() emits at once, so
            // the selection has changed when the action returns.
            if (segment()->isEnabled() && m_picker->isEnabled())
                segment()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // The segment's parent picker; not owned here.
    VTSegmentedPicker* m_picker;
};

class HeadingAccessible : public QAccessibleWidget {
public:
    explicit HeadingAccessible(MainPageTitle* title) : QAccessibleWidget(title, QAccessible::Heading) {}

    QString text(QAccessible::Text t) const override
    {
        const auto* title = static_cast<MainPageTitle*>(widget());
        // The label's own text names the heading when no accessible name is set.
        if (t == QAccessible::Name && title->accessibleName().isEmpty())
            return title->text();
        return QAccessibleWidget::text(t);
    }
};

// Decoration (the focus outline, pictures marked hidden): invisible to
// assistive technologies.
class OutlineAccessible : public QAccessibleWidget {
public:
    // NoRole plus the invisible state keeps the widget out of what assistive tools present.
    explicit OutlineAccessible(QWidget* outline) : QAccessibleWidget(outline, QAccessible::NoRole) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

// Dynamic property set by vtHideFromAccessibility and read by the factory.
constexpr const char* hiddenProperty = "vtAccessibilityHidden";

// Returns null for non-widgets and for widgets it does not recognise, so Qt falls back to its own
// interfaces. Order matters: a VTButton whose parent is a picker is a segment, so that test
// precedes the plain button, and the hidden property is checked last, so a recognised control
// keeps its own interface even when marked hidden.
QAccessibleInterface* factory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (auto* control = qobject_cast<VTNativeSwitch*>(object))
        return new SwitchAccessible(control);
    if (auto* button = qobject_cast<VTButton*>(object)) {
        if (auto* picker = qobject_cast<VTSegmentedPicker*>(button->parentWidget()))
            return new SegmentAccessible(button, picker);
        return new ButtonAccessible(button);
    }
    if (auto* picker = qobject_cast<VTSegmentedPicker*>(object))
        return new PickerAccessible(picker);
    if (auto* title = qobject_cast<MainPageTitle*>(object))
        return new HeadingAccessible(title);
    if (auto* outline = qobject_cast<VTFocusOutline*>(object))
        return new OutlineAccessible(outline);
    if (object->property(hiddenProperty).toBool())
        return new OutlineAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
} // namespace

void vtEnsureAccessibility()
{
    static std::once_flag once;
    // call_once installs the factory a single time however many constructors call this, even from
    // several threads.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

void vtHideFromAccessibility(QWidget* widget)
{
    vtEnsureAccessibility();
    // The factory reads this property only when it builds the widget's interface.
    widget->setProperty(hiddenProperty, true);
}
