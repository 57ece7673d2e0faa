/*
 * A left press records where it landed, a move past dragThreshold hands a new plain-text QMimeData
 * to m_startDrag, and release clears the state. m_startDrag defaults to runPlatformDrag, and
 * setDragStarter can replace it. The label handles its own mouse for text selection, and the
 * margins leave room for the glyph and grip painted at each end.
 */
#include "onboarding/CommandDragCard.h"

#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/PermissionGlyphs.h"

#include <QDrag>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace {
constexpr int cardRadius = 12;
constexpr int glyphSide = 28;
constexpr int gripSide = 18;
} // namespace

CommandDragCard::CommandDragCard(const QString& command, QWidget* parent)
    : QWidget(parent)
    , m_command(command)
    , m_label(new VTLabel(command, VTColor::textPrimary()))
{
    setObjectName(QStringLiteral("vt-command-card"));
    setCursor(Qt::OpenHandCursor);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_label->setCursor(Qt::IBeamCursor);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(14);
    m_label->setFont(mono);

    auto* row = new QHBoxLayout(this);
    // Left margin 8 + 28 + 10 = 46 px clears the terminal glyph; right margin 8 + 18 + 8 = 34 px
    // clears the grip, as paintEvent places them.
    row->setContentsMargins(8 + glyphSide + 10, 8, 8 + gripSide + 8, 8);
    row->setSpacing(10);
    row->addWidget(m_label, 1);
    setMinimumHeight(52);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_startDrag = [this](QMimeData* data, Qt::DropActions actions) { runPlatformDrag(data, actions); };
}

QMimeData* CommandDragCard::mimeData(const QString& command)
{
    auto* data = new QMimeData;
    data->setText(command);
    return data;
}

void CommandDragCard::runPlatformDrag(QMimeData* data, Qt::DropActions actions)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(grab());
    // The snapshot stays held at the pressed point instead of jumping under the cursor.
    drag->setHotSpot(m_pressedAt.value_or(QPoint()));
    // exec returns only once the drag is dropped or cancelled.
    drag->exec(actions, Qt::CopyAction);
}

void CommandDragCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on whole pixels.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = VTColor::surfaceBase().resolve(this);
    fill.setAlphaF(fill.alphaF() * 0.7);
    QColor outline = VTColor::textPrimary().resolve(this);
    outline.setAlphaF(outline.alphaF() * 0.1);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(card, cardRadius, cardRadius);
    const qreal middle = height() / 2.0;
    PermissionGlyphs::paint(painter, PermissionGlyphs::Glyph::terminal,
                            QRectF(8, middle - glyphSide / 2.0, glyphSide, glyphSide), VTColor::textPrimary().resolve(this));
    PermissionGlyphs::paint(painter, PermissionGlyphs::Glyph::grip,
                            QRectF(width() - 8 - gripSide, middle - gripSide / 2.0, gripSide, gripSide),
                            VTColor::textSecondary().resolve(this));
}

void CommandDragCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressedAt = event->position().toPoint();
    m_dragging = false;
}

void CommandDragCard::mouseMoveEvent(QMouseEvent* event)
{
    // Nothing happens without a recorded left press, or while this press's drag is under way.
    if (m_dragging || !m_pressedAt)
        return;
    const QPointF moved = event->position() - QPointF(*m_pressedAt);
    if (std::hypot(moved.x(), moved.y()) <= dragThreshold)
        return;
    m_dragging = true;
    // The card may be destroyed while the drag runs; the guard keeps the code below from touching
    // it then.
    const QPointer<CommandDragCard> alive(this);
    m_startDrag(mimeData(m_command), Qt::CopyAction);
    if (!alive)
        return;
    // The drag has ended: the next press may start another one. Until then
    // (a drag that runs on after this returns) the press stays spent.
    m_pressedAt.reset();
}

void CommandDragCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Release ends the press whether or not a drag ran, so the next press starts fresh.
    m_pressedAt.reset();
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}
