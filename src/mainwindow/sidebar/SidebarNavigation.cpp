/*
 * Builds one SidebarRow per entry of allMainSections in a scrolling column and filters every row's
 * events. Clicks and arrow keys both end in sectionChosen, and the arrow keys also move the focus
 * to the row that sidebarArrowTarget picks. setSelection only redraws highlights and moves the
 * single Tab stop, so the highlight follows a pick only once the listener calls it back.
 * m_focusLeads, kept by the filter, decides whether moveBy starts from the focused row or from the
 * selection.
 */
#include "mainwindow/sidebar/SidebarNavigation.h"

#include "mainwindow/sidebar/SidebarRow.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
// Maps Qt's arrow keys to SidebarArrow; any other key yields none and passes through the filter
// untouched.
std::optional<SidebarArrow> arrowOf(int key)
{
    switch (key) {
    case Qt::Key_Up: return SidebarArrow::up;
    case Qt::Key_Down: return SidebarArrow::down;
    case Qt::Key_Left: return SidebarArrow::left;
    case Qt::Key_Right: return SidebarArrow::right;
    default: return std::nullopt;
    }
}
} // namespace

SidebarNavigation::SidebarNavigation(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    auto* column = new QWidget;
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(2);
    for (const MainSection section : allMainSections) {
        auto* row = new SidebarRow(section, column);
        connect(row, &QAbstractButton::clicked, this, [this, section] { Q_EMIT sectionChosen(section); });
        // This filter is what turns presses, focus changes and arrow keys on a row into
        // m_focusLeads updates and moves.
        row->installEventFilter(this);
        layout->addWidget(row);
        m_rows.append(row);
    }
    layout->addStretch();
    setWidget(column);
    column->setAutoFillBackground(false); // the sidebar's own colour shows through
    // m_selection starts empty, so this highlights no row and makes the first row the Tab stop.
    setSelection(m_selection);
}

void SidebarNavigation::setSelection(std::optional<MainSection> section)
{
    m_selection = section;
    // One stop for Tab, as in any list: the selected row (the first without
    // a selection); the arrow keys reach the others.
    const MainSection stop = section.value_or(allMainSections.front());
    for (SidebarRow* row : m_rows) {
        row->setSelected(section && row->section() == *section);
        row->setFocusPolicy(row->section() == stop ? Qt::TabFocus : Qt::NoFocus);
    }
}

std::optional<MainSection> SidebarNavigation::focused() const
{
    for (SidebarRow* row : m_rows) {
        if (row->hasFocus())
            return row->section();
    }
    return std::nullopt;
}

SidebarRow* SidebarNavigation::row(MainSection section) const
{
    // Indexes m_rows by the section's position; QList::value gives null for an index out of range.
    return m_rows.value(mainSectionIndex(section));
}

bool SidebarNavigation::moveBy(SidebarArrow key)
{
    // After a click the selection is where the user looks, not a focus left behind.
    const std::optional<MainSection> from = m_focusLeads ? focused() : std::nullopt;
    const std::optional<MainSection> target = sidebarArrowTarget(key, from, m_selection);
    if (!target)
        return false;
    // The focus change sends a FocusIn with TabFocusReason, which the filter takes as focus
    // leading again.
    row(*target)->setFocus(Qt::TabFocusReason);
    Q_EMIT sectionChosen(*target);
    return true;
}

bool SidebarNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        m_focusLeads = false;
    } else if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus coming back with the window or after a popup is not a user move, so m_focusLeads
        // keeps its value.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_focusLeads = true;
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Any modifier but the keypad flag leaves the key to default handling, so keypad arrows
        // still count.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return QScrollArea::eventFilter(watched, event);
        if (const std::optional<SidebarArrow> arrow = arrowOf(key->key())) {
            moveBy(*arrow);
            return true; // Left and Right are taken too: they do nothing here
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void SidebarNavigation::retranslate()
{
    for (SidebarRow* row : m_rows)
        row->retranslate();
}
