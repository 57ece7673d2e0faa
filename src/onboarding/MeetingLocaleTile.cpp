/*
 * Draws a meeting-locale tile as a rounded button, from left to right: a leading circle (filled
 * with a check when selected), the locale name elided to fit, and at the right end an installed
 * check or a small "需下载" text. sizeHint() repeats paintLabel()'s horizontal arithmetic, so the
 * grid can give a tile room for its whole name. setInstalled() changes the tail, and with it both
 * the size hint and the accessible description.
 */
#include "onboarding/MeetingLocaleTile.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTElision.h"
#include "onboarding/PermissionGlyphs.h"

#include <QPainter>

namespace {
// Shared by sizeHint() and paintLabel(): the padding at each end and the side of the leading
// circle.
constexpr int localeTileRadius = 8;
constexpr int inset = 8;
constexpr int mark = 14;
} // namespace

MeetingLocaleTile::MeetingLocaleTile(const QString& localeID, const QString& name, QWidget* parent)
    : VTButton(Style::Plain, name, parent)
    , m_localeID(localeID)
{
    setRadius(localeTileRadius);
    setObjectName(QStringLiteral("vt-meeting-language-") + localeID);
    // A name wider than its column is shortened; the whole name is its tooltip.
    VTElision::describe(this, name);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MeetingLocaleTile::setInstalled(bool installed)
{
    m_installed = installed;
    setAccessibleDescription(modelText());
    // The tail's width depends on m_installed, so the layout has to ask for the size hint again.
    updateGeometry();
    update();
}

QString MeetingLocaleTile::modelText() const
{
    return L10n::tr(m_installed ? QStringLiteral("模型已安装") : QStringLiteral("需下载"));
}

QSize MeetingLocaleTile::sizeHint() const
{
    // The circle, the whole name and the model's mark or text, as paintLabel() lays them out.
    QFont small = font();
    small.setPixelSize(11);
    const int tail = m_installed ? 12 : QFontMetrics(small).horizontalAdvance(modelText());
    // Example: a 60 px name with a 30 px "需下载" gives 8+14+8+60+8+30+8+2 = 138; when installed the
    // 12 px check gives 120.
    return {inset + mark + 8 + fontMetrics().horizontalAdvance(text()) + 8 + tail + inset + 2, minimumHeight};
}

QSize MeetingLocaleTile::minimumSizeHint() const
{
    return {minimumSide, minimumHeight};
}

qreal MeetingLocaleTile::contentOpacity() const
{
    // A disabled tile is drawn at half opacity whatever the base class would use.
    return isEnabled() ? VTButton::contentOpacity() : 0.5;
}

void MeetingLocaleTile::paintLabel(QPainter& painter, const QRectF& frame, const QColor&)
{
    const bool selected = isSelected();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush((selected ? VTColor::surfaceSelected() : VTColor::surfaceRaised()).resolve(this));
    painter.drawRoundedRect(frame, localeTileRadius, localeTileRadius);
    const QColor ink = VTColor::textPrimary().resolve(this);
    const QColor secondary = VTColor::textSecondary().resolve(this);
    if (selected) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink, 1));
        // The half-pixel inset puts the 1 px outline on whole pixels inside the fill.
        painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), localeTileRadius - 0.5, localeTileRadius - 0.5);
    }
    const qreal middle = frame.center().y();
    const QRectF lead(frame.left() + inset, middle - mark / 2.0, mark, mark);
    if (selected) {
        PermissionGlyphs::paint(painter, PermissionGlyphs::Glyph::checkmarkCircle, lead, ink);
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(secondary, 1.2));
        // Shrunk by 1 px on each side so the 1.2 px pen stays inside the 14 px square.
        painter.drawEllipse(lead.adjusted(1, 1, -1, -1));
    }

    QFont small = font();
    small.setPixelSize(11);
    const QString tail = m_installed ? QString() : modelText();
    const qreal tailWidth = m_installed ? 12 : QFontMetricsF(small).horizontalAdvance(tail);
    const QRectF tailRect(frame.right() - inset - tailWidth, frame.top(), tailWidth, frame.height());
    if (m_installed) {
        PermissionGlyphs::paint(painter, PermissionGlyphs::Glyph::checkmarkCircle,
                                QRectF(tailRect.left(), middle - 6, 12, 12), secondary);
    } else {
        painter.setFont(small);
        painter.setPen(secondary);
        painter.drawText(tailRect, Qt::AlignVCenter | Qt::AlignRight, tail);
    }

    painter.setFont(font());
    painter.setPen(ink);
    // The name gets whatever lies between the circle and the tail, 8 px from each, so a long name
    // is elided and never runs into the tail.
    const QRectF nameRect(lead.right() + 8, frame.top(), tailRect.left() - 8 - (lead.right() + 8), frame.height());
    painter.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, int(nameRect.width())));
}
