#include "onboarding/DropHintPanel.h"

#include "foundation/ui/VTColor.h"
#include "onboarding/DropHintView.h"
#include "platform/X11WindowState.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

DropHintPanel::DropHintPanel(const QString& listName, const QString& whatToDo, const QString& command)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_view(new DropHintView(listName, whatToDo, command))
{
    setObjectName(QStringLiteral("vt-permission-hint"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    layout->addWidget(m_view);
    setMinimumSize(minimumWidth, minimumHeight);
    resize(sizeHint().expandedTo(minimumSize()));
}

void DropHintPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(m_view->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor outline = VTColor::textPrimary().resolve(this);
    outline.setAlphaF(outline.alphaF() * 0.08);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(VTColor::surfaceBase().resolve(this));
    painter.drawRoundedRect(card, 14, 14);
}

void DropHintPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (QWindow* window = windowHandle()) {
        window->removeEventFilter(this);
        window->installEventFilter(this);
    }
}

void DropHintPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_statesAsked = false; // a window manager forgets the states of an unmapped window
}

bool DropHintPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The window manager takes state requests for mapped windows only.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()
        && !m_statesAsked) {
        m_statesAsked = true;
        X11WindowState::add(winId(), {QStringLiteral("_NET_WM_STATE_ABOVE"), QStringLiteral("_NET_WM_STATE_STICKY")});
        X11WindowState::showOnAllDesktops(winId());
    }
    return QWidget::eventFilter(watched, event);
}
