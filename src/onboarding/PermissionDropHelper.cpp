/*
 * Shows and removes the single drop-hint panel and hides it on a timer. Each show() and hide()
 * advances m_generation. The timer coroutine holds a ticket from that generation and acts only if
 * no newer show or hide came first. m_panel is a QPointer, so a panel deleted elsewhere reads as
 * not shown.
 */
#include "onboarding/PermissionDropHelper.h"

#include "foundation/Clock.h"
#include "onboarding/DropHintPanel.h"
#include "onboarding/DropHintView.h"

#include <QGuiApplication>
#include <QScreen>

PermissionDropHelper::PermissionDropHelper(Clock& clock, QObject* parent) : QObject(parent), m_clock(clock) {}

PermissionDropHelper::~PermissionDropHelper()
{
    // Deleting a null pointer does nothing, so this is harmless when no panel is shown.
    delete m_panel.data();
}

PermissionDropHelper& PermissionDropHelper::shared()
{
    static PermissionDropHelper* helper = new PermissionDropHelper(Clock::system());
    return *helper;
}

QString PermissionDropHelper::listName() const
{
    return m_panel ? m_panel->view()->listName() : QString();
}

QPoint PermissionDropHelper::placement(QSize size, const QRect& available)
{
    // With available (0, 0, 1440, 900) and a 400 × 200 panel: x = 520, y = 900 − 40 − 200 = 660.
    const int x = available.x() + (available.width() - size.width()) / 2;
    const int y = available.y() + available.height() - bottomGap - size.height();
    return {x, y};
}

void PermissionDropHelper::show(const QString& listName, const QString& whatToDo, const QString& command)
{
    hide();
    auto* panel = new DropHintPanel(listName, whatToDo, command);
    connect(panel->view(), &DropHintView::closeRequested, this, &PermissionDropHelper::hide);
    QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the first listed screen is used; with no screens at all the panel
    // keeps its default position.
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().constFirst();
    if (screen)
        panel->move(placement(panel->size(), screen->availableGeometry()));
    panel->show();
    m_panel = panel;
    // This ticket comes after the advance hide() made above, so only this panel's timer can act.
    const Generation::Ticket ticket = m_generation.advance();
    m_autoHide.hold(ticket.value(), hideLater(ticket));
    Q_EMIT visibilityChanged(true);
}

void PermissionDropHelper::hide()
{
    m_generation.advance();
    if (!m_panel)
        return;
    DropHintPanel* panel = m_panel;
    m_panel.clear();
    panel->hide();
    panel->deleteLater(); // the close button that called this may still be on the stack
    Q_EMIT visibilityChanged(false);
}

QCoro::Task<> PermissionDropHelper::hideLater(Generation::Ticket ticket)
{
    co_await m_clock.sleepFor(autoHideAfter);
    if (!ticket)
        co_return; // hidden or replaced meanwhile, or the helper is gone
    hide();
    m_autoHide.release(ticket.value());
}
