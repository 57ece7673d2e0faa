/*
 * Wraps a DropHintView in a frameless, translucent window and paints an opaque card behind the
 * view alone, so the margin around it stays see-through. The window is sized before it is handed
 * to X11StickyAbove::keep.
 */
#include "onboarding/DropHintPanel.h"

#include "foundation/ui/VTColor.h"
#include "onboarding/DropHintView.h"
#include "platform/X11StickyAbove.h"

#include <QPainter>
#include <QVBoxLayout>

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
    // The starting size is the layout's hint, raised to the minimum where it falls short.
    resize(sizeHint().expandedTo(minimumSize()));
    X11StickyAbove::keep(this);
}

void DropHintPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card follows the view's geometry, not the window's rect, so outerMargin stays clear on
    // every side.
    const QRectF card = QRectF(m_view->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor outline = VTColor::textPrimary().resolve(this);
    outline.setAlphaF(outline.alphaF() * 0.08);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(VTColor::surfaceBase().resolve(this));
    painter.drawRoundedRect(card, 14, 14);
}
