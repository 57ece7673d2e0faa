#include "surfaces/feed/CaptionTextLine.h"

#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTElision.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

CaptionTextLine::CaptionTextLine(const CaptionRowModel::Line& line, const QFont& font, QWidget* parent)
    : QWidget(parent), m_line(line), m_font(font)
{
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::IBeamCursor);
    // Preferred, not fixed: a fixed policy would hold the line to its one-line hint.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(line.text);
    // A long caption keeps its newest words and ends or begins with "…";
    // the whole line is then its tooltip.
    VTElision::markElides(this);
}

void CaptionTextLine::setLine(const CaptionRowModel::Line& line, const QFont& font)
{
    if (line == m_line && font == m_font)
        return;
    const int before = heightForWidth(width());
    if (line.text != m_line.text) {
        setAccessibleName(line.text);
        // A selection belongs to the text it was made in.
        m_anchor = m_cursor = -1;
    }
    m_line = line;
    m_font = font;
    m_fit = Fit();
    if (heightForWidth(width()) != before)
        updateGeometry();
    update();
}

const CaptionTextLine::Fit& CaptionTextLine::fit(int width) const
{
    if (m_fit.width != width)
        m_fit = fitted(width, limit(m_cap));
    return m_fit;
}

namespace {
// Room kept between a line's end and an exclusion.
constexpr double kExclusionGap = 6;
} // namespace

double CaptionTextLine::lineWidth(int index, int width) const
{
    const double full = std::max(1, width);
    if (m_exclusion.isEmpty())
        return full;
    // The glyphs' band of the line (see layOut), not its whole pitch.
    const QFontMetricsF metrics(m_font);
    const double top = index * m_line.lineHeight + std::max(0.0, m_line.lineHeight - metrics.height()) / 2;
    const double bottom = top + metrics.height();
    if (bottom <= m_exclusion.top() || top >= m_exclusion.top() + m_exclusion.height())
        return full;
    // Never narrower than a few characters: a line squeezed to nothing would
    // push the whole text past its limit.
    const double floor = std::min(full, 4.0 * metrics.averageCharWidth());
    return std::clamp(m_exclusion.left() - kExclusionGap, floor, full);
}

std::shared_ptr<const QTextLayout> CaptionTextLine::layOut(const QString& text, int width) const
{
    auto made = std::make_shared<QTextLayout>();
    QTextLayout& layout = *made;
    layout.setText(text);
    layout.setFont(m_font);
    QTextOption option(Qt::AlignLeading | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // The layout is drawn again at every repaint (each frame of the island's
    // animations): keep its shaped glyphs instead of shaping the text anew.
    layout.setCacheEnabled(true);
    // Every line keeps the caption pitch; the glyphs sit at the top of it.
    const double extra = std::max(0.0, m_line.lineHeight - QFontMetricsF(m_font).height()) / 2;
    layout.beginLayout();
    int index = 0;
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine(), ++index) {
        l.setLineWidth(lineWidth(index, width));
        l.setPosition(QPointF(0, index * m_line.lineHeight + extra));
    }
    layout.endLayout();
    return made;
}

int CaptionTextLine::limit(int cap) const
{
    return cap > 0 ? std::min(m_line.lineLimit, cap) : m_line.lineLimit;
}

void CaptionTextLine::setLineCap(int cap)
{
    cap = std::max(0, cap);
    if (cap == m_cap)
        return;
    m_cap = cap;
    m_fit = Fit();
    updateGeometry();
    update();
}

CaptionTextLine::Fit CaptionTextLine::fitted(int width, int lineLimit) const
{
    Fit fit;
    fit.width = width;
    const QFontMetricsF metrics(m_font);
    const QString text = QString(m_line.text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (lineLimit <= 1) {
        fit.text = metrics.elidedText(text, m_line.elide, lineWidth(0, width));
    } else {
        // The layout made to count the lines is the one drawn when the text
        // fits whole, as most do.
        auto whole = layOut(text, width);
        if (whole->lineCount() <= lineLimit) {
            fit.text = text;
            fit.lines = whole->lineCount();
            fit.layout = std::move(whole);
            return fit;
        }
        // Keep the first lines whole and elide the rest into the last allowed line.
        const int lastIndex = lineLimit - 1;
        const QTextLine last = whole->lineAt(lastIndex);
        const QString head = text.left(last.textStart());
        fit.text = head + metrics.elidedText(text.mid(last.textStart()), Qt::ElideRight, lineWidth(lastIndex, width));
    }
    fit.layout = layOut(fit.text, width);
    fit.lines = fit.layout->lineCount();
    return fit;
}

QString CaptionTextLine::shownText() const
{
    const QTextLayout& layout = *fit(width()).layout;
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i)
        lines.append(layout.text().mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength()).trimmed());
    return lines.join(QLatin1Char('\n'));
}

int CaptionTextLine::lineCountForWidth(int width) const
{
    return lineCountForWidth(width, m_cap);
}

int CaptionTextLine::lineCountForWidth(int width, int cap) const
{
    const int lines = limit(cap);
    const int count = cap == m_cap ? fit(width).lines : fitted(width, lines).lines;
    return std::clamp(count, 1, std::max(1, lines));
}

int CaptionTextLine::heightForWidth(int width) const
{
    return heightForWidth(width, m_cap);
}

int CaptionTextLine::heightForWidth(int width, int cap) const
{
    return qCeil(lineCountForWidth(width, cap) * m_line.lineHeight);
}

void CaptionTextLine::setTrailingExclusion(const QRect& area)
{
    const QRect normal = area.isEmpty() ? QRect() : area;
    if (normal == m_exclusion)
        return;
    m_exclusion = normal;
    m_fit = Fit();
    updateGeometry();
    update();
}

QList<QRectF> CaptionTextLine::lineRects() const
{
    const QTextLayout& layout = *fit(width()).layout;
    QList<QRectF> rects;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.textLength() > 0)
            rects.append(line.naturalTextRect());
    }
    return rects;
}

QSize CaptionTextLine::sizeHint() const
{
    const int w = qCeil(QFontMetricsF(m_font).horizontalAdvance(m_line.text)) + 1;
    return {w, qCeil(m_line.lineHeight)};
}

QSize CaptionTextLine::minimumSizeHint() const
{
    return {0, qCeil(m_line.lineHeight)};
}

void CaptionTextLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The line's opacity goes into the pen's alpha rather than the painter's
    // opacity: the raster engine draws text under a painter opacity pixel run
    // by pixel run, spread over its thread pool, at dozens of times the cost
    // of a plain translucent pen, and the caption lines repaint with every
    // word.
    const double fade = std::clamp(m_line.opacity, 0.0, 1.0);
    QColor ink = m_line.colour ? m_line.colour->resolve(this) : palette().color(QPalette::WindowText);
    ink.setAlphaF(ink.alphaF() * fade);
    painter.setPen(ink);
    const Fit& shown = fit(width());
    const QString tip = shown.text == m_line.text ? QString() : m_line.text;
    if (toolTip() != tip)
        setToolTip(tip);
    const QTextLayout& layout = *shown.layout;
    QList<QTextLayout::FormatRange> selections;
    if (m_anchor >= 0 && m_cursor != m_anchor) {
        QTextLayout::FormatRange range;
        range.start = std::min(m_anchor, m_cursor);
        range.length = std::abs(m_cursor - m_anchor);
        QColor highlight = VTColor::brand().resolve(this);
        highlight.setAlphaF(0.3 * fade);
        range.format.setBackground(highlight);
        selections.append(range);
    }
    layout.draw(&painter, QPointF(0, 0), selections);
}

int CaptionTextLine::cursorAt(const QPoint& pos) const
{
    const QTextLayout& layout = *fit(width()).layout;
    if (layout.lineCount() == 0)
        return 0;
    const int index = std::clamp(int(pos.y() / std::max(1.0, m_line.lineHeight)), 0, layout.lineCount() - 1);
    return layout.lineAt(index).xToCursor(pos.x());
}

QString CaptionTextLine::selectedText() const
{
    if (m_anchor < 0 || m_cursor == m_anchor)
        return {};
    return fit(width()).text.mid(std::min(m_anchor, m_cursor), std::abs(m_cursor - m_anchor));
}

void CaptionTextLine::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_anchor = m_cursor = cursorAt(event->position().toPoint());
    update();
}

void CaptionTextLine::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_anchor < 0)
        return QWidget::mouseMoveEvent(event);
    m_cursor = cursorAt(event->position().toPoint());
    update();
}

void CaptionTextLine::mouseDoubleClickEvent(QMouseEvent*)
{
    m_anchor = 0;
    m_cursor = int(fit(width()).text.size());
    update();
}

void CaptionTextLine::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) && !selectedText().isEmpty()) {
        QGuiApplication::clipboard()->setText(selectedText());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        mouseDoubleClickEvent(nullptr);
        return;
    }
    QWidget::keyPressEvent(event);
}

void CaptionTextLine::focusOutEvent(QFocusEvent* event)
{
    m_anchor = m_cursor = -1;
    update();
    QWidget::focusOutEvent(event);
}
