/*
 * Implements a square plain button that switches a sidebar visibility value between DetailOnly and
 * All on each click, painting a window-with-sidebar icon instead of text. Each change updates
 * tooltip and accessible name to the title for the next action and emits visibilityChanged().
 */
#include "foundation/ui/VTSidebarToggle.h"

#include <QPainter>

VTSidebarToggle::VTSidebarToggle(const QString& showTitle, const QString& hideTitle, QWidget* parent)
    : VTButton(Style::Plain, {}, parent), m_showTitle(showTitle), m_hideTitle(hideTitle)
{
    setObjectName(QStringLiteral("vt-sidebar-toggle"));
    setRadius(6);
    setFixedSize(minimumSide, minimumSide);
    // Clicking sets the opposite visibility, so every click changes the value and emits the
    // signal.
    connect(this, &QAbstractButton::clicked, this, [this] { setVisibility(toggled(m_visibility)); });
    refreshTitle();
}

VTSidebarVisibility VTSidebarToggle::toggled(VTSidebarVisibility visibility)
{
    // Any value other than DetailOnly maps to DetailOnly.
    return visibility == VTSidebarVisibility::DetailOnly ? VTSidebarVisibility::All : VTSidebarVisibility::DetailOnly;
}

void VTSidebarToggle::setVisibility(VTSidebarVisibility visibility)
{
    // Setting the current value again changes nothing and emits no signal.
    if (m_visibility == visibility)
        return;
    m_visibility = visibility;
    refreshTitle();
    Q_EMIT visibilityChanged(visibility);
}

QString VTSidebarToggle::title() const
{
    // With only the detail showing, the title offers to show the sidebar; otherwise it offers to
    // hide it.
    return m_visibility == VTSidebarVisibility::DetailOnly ? m_showTitle : m_hideTitle;
}

void VTSidebarToggle::refreshTitle()
{
    setToolTip(title());
    setAccessibleName(title());
}

void VTSidebarToggle::paintLabel(QPainter& painter, const QRectF& frame, const QColor& colour)
{
    // A window outline with the sidebar column on the left.
    QRectF window(0, 0, 18, 14);
    window.moveCenter(frame.center());
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 1.5));
    painter.drawRoundedRect(window, 3, 3);
    // The sidebar column is 6.5 px wide inside the 18 x 14 outline centred in the frame.
    const qreal divider = window.left() + 6.5;
    painter.drawLine(QPointF(divider, window.top()), QPointF(divider, window.bottom()));
    painter.setPen(QPen(colour, 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        // Three short lines at 3.5, 6 and 8.5 px below the outline's top stand for the sidebar's
        // rows, ending 2 px before the divider.
        const qreal y = window.top() + 3.5 + i * 2.5;
        painter.drawLine(QPointF(window.left() + 2.5, y), QPointF(divider - 2, y));
    }
}
