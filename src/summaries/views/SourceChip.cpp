/*
 * Implements a small button for one source reference, labelled with the reference's start time. It
 * paints itself as a rounded raised chip and tracks whether its segment is unfolded. An
 * accessibility factory, installed once by the first chip, gives each chip a button interface.
 * That interface's name is the label, its value is the unfolded or folded state, and its single
 * press action clicks the chip.
 */
#include "summaries/views/SourceChip.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"
#include "summaries/views/SummaryDetailText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <mutex>

namespace {
constexpr int insetX = 7;
constexpr int insetY = 4;
constexpr qreal chipRadius = 5;

class ChipAccessible : public QAccessibleWidget {
public:
    explicit ChipAccessible(SourceChip* chip)
        : QAccessibleWidget(chip, QAccessible::Button)
    {
    }
    SourceChip* chip() const { return static_cast<SourceChip*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return chip()->text();
        if (t == QAccessible::Value)
            return chip()->accessibleValue();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override
    {
        // The press action is ignored while the chip is disabled, as a mouse click on a disabled
        // button would be.
        if (action == pressAction() && chip()->isEnabled())
            chip()->click();
    }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // Any other object gets null, leaving it to other factories or Qt's defaults.
    if (auto* chip = qobject_cast<SourceChip*>(object))
        return new ChipAccessible(chip);
    return nullptr;
}
} // namespace

void ensureSummaryViewAccessibility()
{
    vtEnsureAccessibility(); // installed first, so ours is asked before it
    static std::once_flag once;
    // call_once installs the factory only once, however many chips are created.
    std::call_once(once, [] { QAccessible::installFactory(factory); });
}

SourceChip::SourceChip(const SummarySourceRef& ref, QWidget* parent)
    : VTButton(Style::Plain, L10n::tr(QStringLiteral("来源 %@"), {SummaryDetailText::sourceTime(ref.startSeconds)}),
               parent)
    , m_ref(ref)
{
    // Every chip calls this, so the factory is installed by the time a chip exists.
    ensureSummaryViewAccessibility();
    setRadius(6);
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
}

void SourceChip::setExpanded(bool expanded)
{
    // Only a real change updates the state and sends a value-change event, so repeated calls send
    // nothing.
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    QAccessibleValueChangeEvent event(this, accessibleValue());
    QAccessible::updateAccessibility(&event);
}

QString SourceChip::accessibleValue() const
{
    return L10n::tr(m_expanded ? QStringLiteral("已展开") : QStringLiteral("已收起"));
}

QSize SourceChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Example: a label 60 px wide in a font 14 px high gives a hint of 74 by 22.
    return QSize(metrics.horizontalAdvance(text()) + 2 * insetX, metrics.height() + 2 * insetY);
}

QSize SourceChip::minimumSizeHint() const
{
    // Equal to sizeHint, so layouts never squeeze the chip below its text.
    return sizeHint();
}

void SourceChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The opacity comes from VTButton and applies to both the background and the text.
    painter.setOpacity(contentOpacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(VTColor::surfaceRaised().resolve(this));
    painter.drawRoundedRect(QRectF(rect()), chipRadius, chipRadius);
    painter.setFont(font());
    painter.setPen(VTColor::textPrimary().resolve(this));
    // The text is drawn on one line, centred inside the insets.
    painter.drawText(QRectF(rect()).adjusted(insetX, insetY, -insetX, -insetY), Qt::AlignCenter | Qt::TextSingleLine,
                     text());
}
