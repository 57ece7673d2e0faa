/*
 * Draws the three calendar symbols by name, preferring a themed icon and otherwise painting glyphs
 * whose every length is a fraction of the square's side. paint renders into an offscreen image at
 * the target's device pixel ratio and then copies that image onto the caller's painter. The glyphs
 * punch holes with Clear composition, and the separate layer keeps those holes inside the symbol
 * rather than through whatever lies beneath it. A themed icon is tinted by filling the colour with
 * SourceIn, which keeps only the icon's alpha. CalendarSymbolView wraps paint in a fixed-size
 * widget that lets mouse events through.
 */
#include "calendar/views/CalendarSymbol.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>

namespace CalendarSymbol {
namespace {

const QString calendarName = QStringLiteral("calendar");
const QString checkName = QStringLiteral("checkmark.circle.fill");
const QString badgeName = QStringLiteral("calendar.badge.exclamationmark");

void paintCalendar(QPainter& p, const QRectF& r, const QColor& colour)
{
    const qreal s = r.width();
    // The pen never drops below one unit: an 18-wide square gives 1.62, a 10-wide one gives 1
    // rather than 0.9.
    QPen pen(colour, std::max(1.0, s * 0.09));
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QRectF page(r.left() + s * 0.12, r.top() + s * 0.18, s * 0.76, s * 0.70);
    p.drawRoundedRect(page, s * 0.12, s * 0.12);
    // A bar one fifth of the side below the page's top; the two short vertical strokes after it
    // cross the page's top edge.
    p.drawLine(QPointF(page.left(), page.top() + s * 0.2), QPointF(page.right(), page.top() + s * 0.2));
    p.drawLine(QPointF(r.left() + s * 0.32, r.top() + s * 0.08), QPointF(r.left() + s * 0.32, r.top() + s * 0.26));
    p.drawLine(QPointF(r.left() + s * 0.68, r.top() + s * 0.08), QPointF(r.left() + s * 0.68, r.top() + s * 0.26));
}

void paintCheck(QPainter& p, const QRectF& r, const QColor& colour)
{
    const qreal s = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(r.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06));
    // The tick is cut out of the disc.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Only the coverage of this pen matters under Clear, so its colour is irrelevant; round caps
    // and joins soften the tick's ends.
    QPen tick(Qt::black, std::max(1.0, s * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tick);
    QPainterPath path(QPointF(r.left() + s * 0.30, r.top() + s * 0.52));
    path.lineTo(r.left() + s * 0.44, r.top() + s * 0.66);
    path.lineTo(r.left() + s * 0.70, r.top() + s * 0.36);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    // Restoring SourceOver keeps later drawing on the same painter from erasing.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void paintBadge(QPainter& p, const QRectF& r, const QColor& colour)
{
    paintCalendar(p, r, colour);
    const qreal s = r.width();
    // The badge disc covers the lower right of the calendar, from 52% to 98% of the side on both
    // axes.
    const QRectF badge(r.left() + s * 0.52, r.top() + s * 0.52, s * 0.46, s * 0.46);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(badge);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The stroke and the point after it are cleared out of the disc, like the tick in paintCheck.
    p.setPen(QPen(Qt::black, std::max(1.0, s * 0.07), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(badge.center().x(), badge.top() + s * 0.1), QPointF(badge.center().x(), badge.top() + s * 0.26));
    p.drawPoint(QPointF(badge.center().x(), badge.top() + s * 0.35));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace

QString freedesktopName(const QString& symbol)
{
    if (symbol == calendarName)
        return QStringLiteral("x-office-calendar-symbolic");
    if (symbol == checkName)
        return QStringLiteral("emblem-ok-symbolic");
    if (symbol == badgeName)
        return QStringLiteral("appointment-missed-symbolic");
    // paint falls back to its own glyphs whenever the themed icon for this name is null.
    return {};
}

void paint(QPainter& painter, const QString& symbol, const QRectF& rect, const QColor& colour)
{
    // The largest centred square: a 40 by 18 rect gives an 18-side square whose left edge sits 11
    // units in.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // Drawn on a layer of its own so the cut-outs stay inside the symbol.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Sized in device pixels, rounded up: side 18 at ratio 1.5 gives 27 by 27, at 2 gives 36 by
    // 36, and the ratio set next makes it draw back at 18 logical units.
    QImage layer(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    // Starts fully transparent, so anything left unpainted stays see-through, including the whole
    // layer for an unknown name.
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF local(0, 0, side, side);
    const QIcon themed = QIcon::fromTheme(freedesktopName(symbol));
    // A themed icon wins over the glyphs; the SourceIn fill replaces its colours with colour while
    // keeping its alpha.
    if (!themed.isNull()) {
        themed.paint(&p, local.toRect());
        p.setCompositionMode(QPainter::CompositionMode_SourceIn); // tinted
        p.fillRect(local, colour);
    } else if (symbol == calendarName) {
        paintCalendar(p, local, colour);
    } else if (symbol == checkName) {
        paintCheck(p, local, colour);
    } else if (symbol == badgeName) {
        paintBadge(p, local, colour);
    }
    // The layer's painter must end before the image is drawn onto the caller's painter.
    p.end();
    painter.drawImage(square.topLeft(), layer);
}

} // namespace CalendarSymbol

CalendarSymbolView::CalendarSymbolView(const QString& symbol, const VTDynamicColor& colour, int side, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_colour(colour)
    , m_side(side)
{
    setFixedSize(side, side);
    // Lets clicks pass through, so a symbol inside a row button does not swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CalendarSymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colour token is resolved against this widget at each paint, not held as a fixed colour.
    CalendarSymbol::paint(painter, m_symbol, rect(), m_colour.resolve(this));
}
