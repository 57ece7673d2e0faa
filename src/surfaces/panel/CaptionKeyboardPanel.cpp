#include "surfaces/panel/CaptionKeyboardPanel.h"

#include "BrimwellKit/WindowClickFocus.h"
#include "foundation/ui/VTColor.h"
#include "platform/X11StickyAbove.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

CaptionKeyboardPanel::CaptionKeyboardPanel(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    // Stay-on-top becomes _NET_WM_STATE_ABOVE under an EWMH window manager.
    Qt::WindowFlags flags = Qt::Tool | Qt::WindowStaysOnTopHint;
    if (kind != Kind::titled)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::ClickFocus);
    setObjectName(QStringLiteral("caption-panel"));
    if (kind == Kind::compact) {
        resize(compactSize);
        setMinimumSize(compactMinimum);
    } else if (kind == Kind::island) {
        resize(islandSize);
        setMinimumSize(1, 1);
    } else {
        resize(titledSize);
    }
    X11StickyAbove::keep(this);
    // Showing or placing it never takes the keyboard from the meeting; a click does.
    WindowClickFocus::keep(this);
}

void CaptionKeyboardPanel::setBackgroundOpacity(double opacity)
{
    m_opacity = opacity;
    update();
}

void CaptionKeyboardPanel::setClickThrough(bool on)
{
    m_clickThrough = on && m_kind != Kind::island;
    // On the existing native window, so it is not re-created (and not re-placed).
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, m_clickThrough);
}

bool CaptionKeyboardPanel::clickThrough() const
{
    return m_clickThrough;
}

void CaptionKeyboardPanel::paintEvent(QPaintEvent*)
{
    if (borderless())
        return; // the feed draws its own rounded background
    QColor fill = VTColor::notchBackground().resolve(this);
    fill.setAlphaF(fill.alphaF() * std::clamp(m_opacity, 0.0, 1.0));
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), fill);
}

void CaptionKeyboardPanel::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    Q_EMIT frameChanged();
}

void CaptionKeyboardPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Q_EMIT frameChanged();
}

void CaptionKeyboardPanel::closeEvent(QCloseEvent* event)
{
    event->ignore();
    Q_EMIT closeRequested();
}

void CaptionKeyboardPanel::mousePressEvent(QMouseEvent* event)
{
    // A press that no control took lands on the background: the compact panel moves with it.
    if (m_kind == Kind::compact && event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CaptionKeyboardPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWindow* window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, m_clickThrough);
}
