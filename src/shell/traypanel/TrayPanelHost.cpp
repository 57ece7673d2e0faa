/*
 * Hosts the tray panel's content in a frameless, always-on-top tool window and opens or closes it
 * on tray icon clicks. setPresented opens and closes the panel on request. When the window hides
 * by itself after losing activation, its Hide event reaches closed(), which updates the presented
 * state, the content and presentedChanged to match. An event filter on the window closes it when
 * activation moves anywhere but a popup, and moves it when its layout changes.
 */
#include "shell/traypanel/TrayPanelHost.h"

#include "shell/ShellLog.h"
#include "shell/traypanel/MenuContent.h"
#include "shell/traypanel/TrayPanelPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// A click on the tray icon while the panel is open first takes the activation
// away from the panel (which closes it) and only then reports the click:
// within this time after such a close, the click is that same click.
constexpr qint64 sameClickMs = 400;

qint64 monotonicMs()
{
    // A static timer, started on the first call, gives monotonic milliseconds; m_now holds this
    // function as the host's clock.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
} // namespace

TrayPanelHost::TrayPanelHost(MenuContent* content, QSystemTrayIcon* tray, QObject* parent)
    : QObject(parent)
    , m_tray(tray)
    , m_window(new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint))
    , m_content(content)
    , m_now(&monotonicMs)
{
    m_window->setWindowTitle(QString());
    m_window->setAttribute(Qt::WA_InputMethodEnabled, true);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    // SetFixedSize makes the window take the content's size hint, and changes to that size arrive
    // as the LayoutRequest handled in eventFilter.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(content);
    m_window->installEventFilter(this);
    connect(content, &MenuContent::dismissRequested, this, [this] { setPresented(false); });
    // Without a tray icon there is no click handling, and the panel opens only through toggle or
    // setPresented.
    if (tray) {
        connect(tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) { onTrayActivated(int(reason)); });
    }
}

TrayPanelHost::~TrayPanelHost()
{
    m_window->removeEventFilter(this);
    delete m_window;
}

void TrayPanelHost::onTrayActivated(int reason)
{
    // Only a plain trigger click toggles; every other activation reason is ignored.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    // Example: with the panel open, the user clicks the icon, the window deactivates and hides at
    // t = 1000, and the click arrives at t = 1120. Since 120 < 400, the click is swallowed instead
    // of reopening the panel. The stamp is then cleared, so only that one click is swallowed.
    if (!m_presented && m_closedByClickAt && m_now() - *m_closedByClickAt < sameClickMs) {
        m_closedByClickAt.reset();
        return;
    }
    toggle();
}

void TrayPanelHost::toggle()
{
    setPresented(!m_presented);
}

void TrayPanelHost::setPresented(bool presented)
{
    if (presented == m_presented)
        return;
    m_presented = presented;
    if (presented)
        open();
    else if (m_window->isVisible())
        m_window->hide();
    if (!presented)
        qCInfo(lcShell) << "tray panel closed";
    m_content->setPresented(presented);
    Q_EMIT presentedChanged(presented);
}

QRect TrayPanelHost::targetFrame() const
{
    std::optional<QRect> icon;
    if (m_tray) {
        const QRect frame = m_tray->geometry();
        // An invalid or empty icon frame leaves icon unset, so placement falls back to the cursor.
        if (frame.isValid() && !frame.isEmpty())
            icon = frame;
    }
    const QPoint cursor = QCursor::pos();
    const QPoint anchor = icon ? icon->center() : cursor;
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, a 1280 × 720 area at the origin is used as the available space.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
    // adjustSize runs first so that the size hint passed to placement matches the current content.
    m_window->adjustSize();
    return TrayPanelPlacement::frame(icon, cursor, m_window->sizeHint(), available);
}

void TrayPanelHost::open()
{
    // Opening clears any earlier close stamp, so a later trigger is not mistaken for the click
    // that closed the panel.
    m_closedByClickAt.reset();
    const QRect frame = targetFrame();
    m_window->move(frame.topLeft());
    m_window->show();
    m_window->raise();
    // The window is activated so that a later loss of activation can close it through the event
    // filter.
    m_window->activateWindow();
    qCInfo(lcShell) << "tray panel opened at" << frame.x() << frame.y() << frame.width() << frame.height();
}

void TrayPanelHost::closed()
{
    // closed() runs on every hide; when setPresented has already closed the panel, it stops here.
    if (!m_presented)
        return;
    qCInfo(lcShell) << "tray panel closed";
    m_presented = false;
    m_content->setPresented(false);
    Q_EMIT presentedChanged(false);
}

bool TrayPanelHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // A menu of the panel (switcher, meeting language) takes the activation
        // for a moment; anything else closes the panel.
        if (m_presented && !QApplication::activePopupWidget()) {
            m_closedByClickAt = m_now();
            m_window->hide();
        }
        break;
    case QEvent::Hide:
        closed();
        break;
    case QEvent::LayoutRequest:
        // The content grew or shrank (rows came or went, a longer status line):
        // keep the panel's edge at the icon.
        if (m_presented)
            QMetaObject::invokeMethod(this, [this] {
                if (m_presented)
                    m_window->setGeometry(targetFrame());
            }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    // The filter never consumes an event, so the window still handles each one as usual.
    return false;
}
