/*
 * Builds a row of segment buttons, one per option, on a rounded plate and keeps exactly the
 * segments whose value equals the selection marked selected. Each segment's click sets the
 * selection to its option's value, and setSelection() updates every segment and emits
 * selectionChanged() only when the value differs. layoutSegments() runs on construction and on
 * resize; segmentWidths() decides the widths, and the size hints use the same segment hints.
 * Disabling the picker dims it as a whole through an opacity effect.
 */
#include "foundation/ui/VTSegmentedPicker.h"

#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTElision.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QtMath>

namespace {
constexpr int plateRadius = 7;
constexpr int plateInset = 2;
constexpr int spacing = 2;
constexpr int segmentRadius = 5;
constexpr int segmentPadding = 6;
constexpr qreal disabledOpacity = 0.75;

class Segment : public VTButton {
public:
    Segment(const QString& title, QWidget* parent) : VTButton(Style::Plain, title, parent)
    {
        setRadius(segmentRadius);
        QFont f = font();
        f.setPixelSize(12);
        setFont(f);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // The text's frame is at least 28 wide; the padding lies outside it.
    QSize labelSizeHint() const override
    {
        // Whole pixels up: the text is shortened when its room is a fraction too small.
        const QFontMetricsF metrics(font());
        // The text width is rounded up and held to at least minimumSide before the padding on both
        // sides is added.
        return {qMax(qCeil(metrics.horizontalAdvance(text())), minimumSide) + 2 * segmentPadding,
                QFontMetrics(font()).height()};
    }

    // The colour passed in is ignored; segment colours come from the selection state.
    void paintLabel(QPainter& painter, const QRectF& frame, const QColor&) override
    {
        const bool selected = isSelected();
        // Insetting by half a pixel puts the 1 px outline inside the filled shape.
        const QRectF inner = frame.adjusted(0.5, 0.5, -0.5, -0.5); // border drawn inside the shape
        painter.setPen(Qt::NoPen);
        painter.setBrush((selected ? VTColor::surfaceSelected() : VTColor::surfaceRaised()).resolve(this));
        painter.drawRoundedRect(frame, segmentRadius, segmentRadius);
        if (selected) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(VTColor::textPrimary().resolve(this), 1));
            painter.drawRoundedRect(inner, segmentRadius - 0.5, segmentRadius - 0.5);
        }
        painter.setFont(font());
        painter.setPen((selected ? VTColor::textPrimary() : VTColor::textSecondary()).resolve(this));
        // The elision width is the frame minus the padding, never below zero.
        painter.drawText(frame.adjusted(segmentPadding, 0, -segmentPadding, 0),
                         Qt::AlignCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight,
                                                  qMax(0, int(frame.width()) - 2 * segmentPadding)));
    }
};
} // namespace

VTSegmentedPicker::VTSegmentedPicker(const QString& title, const QList<Option>& options, QWidget* parent)
    : QWidget(parent), m_title(title), m_options(options)
{
    vtEnsureAccessibility();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (int i = 0; i < m_options.size(); ++i) {
        auto* segment = new Segment(m_options[i].first, this);
        // Too narrow a picker shortens its titles; each keeps the whole as tooltip and name.
        VTElision::describe(segment, m_options[i].first);
        // The lambda captures the index and reads the option's value when clicked.
        connect(segment, &QAbstractButton::clicked, this, [this, i] { setSelection(m_options[i].second); });
        m_segments.append(segment);
    }
    layoutSegments();
    applyEnabledLook();
}

void VTSegmentedPicker::setSelection(const QVariant& value)
{
    // Every segment is updated even when the value is unchanged; the signal fires only on a
    // change, so clicking the selected segment emits nothing.
    const bool changed = m_selection != value;
    m_selection = value;
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments[i]->setSelected(m_options[i].second == m_selection);
    if (changed)
        Q_EMIT selectionChanged(value);
}

int VTSegmentedPicker::selectedIndex() const
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options[i].second == m_selection)
            return i;
    }
    return -1;
}

QSize VTSegmentedPicker::sizeHint() const
{
    int widest = 0;
    int tallest = 0;
    for (const VTButton* segment : m_segments) {
        widest = qMax(widest, segment->sizeHint().width());
        tallest = qMax(tallest, segment->sizeHint().height());
    }
    const int n = int(m_segments.size());
    // Room for every segment at the widest hint, so equal shares never shorten a title.
    return {widest * n + spacing * qMax(n - 1, 0) + 2 * plateInset, tallest + 2 * plateInset};
}

QSize VTSegmentedPicker::minimumSizeHint() const
{
    const int n = int(m_segments.size());
    // Each segment needs its minimum text frame plus the padding on both sides.
    return {(VTButton::minimumSide + 2 * segmentPadding) * n + spacing * qMax(n - 1, 0) + 2 * plateInset,
            sizeHint().height()};
}

QList<int> VTSegmentedPicker::segmentWidths(int available) const
{
    const int n = int(m_segments.size());
    QList<int> widths;
    int widest = 0;
    int natural = 0;
    for (const VTButton* segment : m_segments) {
        widest = qMax(widest, segment->sizeHint().width());
        natural += segment->sizeHint().width();
    }
    // Equal shares are used when the widest hint fits every share, and also when even the natural
    // widths overflow, since then all titles shrink alike.
    if (widest * n <= available || natural > available) {
        // Equal shares; the remainder spread so the row ends exactly at the inner edge.
        for (int i = 0; i < n; ++i)
            widths.append(available * (i + 1) / n - available * i / n);
        return widths;
    }
    // Equal shares would shorten a title that fits the row: each segment gets
    // its own width and an equal part of what is left.
    const int spare = available - natural;
    for (int i = 0; i < n; ++i)
        widths.append(m_segments[i]->sizeHint().width() + spare * (i + 1) / n - spare * i / n);
    return widths;
}

void VTSegmentedPicker::layoutSegments()
{
    const int n = int(m_segments.size());
    // Without segments there is nothing to place and the width division below is avoided.
    if (n == 0)
        return;
    const QRect inner = rect().adjusted(plateInset, plateInset, -plateInset, -plateInset);
    const int available = inner.width() - spacing * (n - 1);
    const QList<int> widths = segmentWidths(available);
    int x = inner.left();
    for (int i = 0; i < n; ++i) {
        const int w = widths[i];
        m_segments[i]->setGeometry(x, inner.top(), w, inner.height());
        x += w + spacing;
    }
}

void VTSegmentedPicker::resizeEvent(QResizeEvent*)
{
    layoutSegments();
}

void VTSegmentedPicker::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        applyEnabledLook();
    QWidget::changeEvent(event);
}

void VTSegmentedPicker::applyEnabledLook()
{
    // The whole control dims as one layer, so segments and plate keep their
    // colours relative to each other.
    if (isEnabled()) {
        // Setting a new effect or none replaces the previous one, which the widget deletes.
        setGraphicsEffect(nullptr);
        return;
    }
    auto* dim = new QGraphicsOpacityEffect;
    dim->setOpacity(disabledOpacity);
    setGraphicsEffect(dim);
}

void VTSegmentedPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VTColor::surfaceRaised().resolve(this));
    painter.drawRoundedRect(QRectF(rect()), plateRadius, plateRadius);
}
