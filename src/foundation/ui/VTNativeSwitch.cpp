/*
 * Implements a switch whose label lives in a child view to the left of the capsule, so the whole
 * widget is one button. The sizing methods share fittingSize(), which adds the capsule and fixed
 * margins to the label's size, and layoutLabel() gives the label everything left of the capsule.
 * Mouse presses and Space both go through toggleByUser(), the only place that emits changed().
 * Focus, activation and enabled changes repaint, because the focus ring is drawn only when
 * hasKeyboardFocus() holds and the focus visibility allows it.
 */
#include "foundation/ui/VTNativeSwitch.h"

#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTFocusVisibility.h"
#include "foundation/ui/VTLabel.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int labelGap = 8;     // between label and capsule
constexpr int edgeInset = 4;    // capsule to the right edge
// Equal to labelGap plus edgeInset, so at natural width the label's room equals its natural width.
constexpr int fitExtra = 12;    // label + capsule + this = natural width
constexpr int minimumControlHeight = 28;
constexpr int accessibleTextBudget = 64;
constexpr int accessibleTextDepth = 10;

// Each element visited uses one unit of budget; an element with a name, or else a value,
// contributes that text and its children are not read, otherwise its children are searched up to
// the depth limit.
void collectTexts(QAccessibleInterface* element, int depth, int& budget, QStringList& out)
{
    if (!element || budget <= 0 || depth >= accessibleTextDepth)
        return;
    --budget;
    for (const auto kind : {QAccessible::Name, QAccessible::Value}) {
        const QString text = element->text(kind);
        if (!text.isEmpty()) {
            out.append(text);
            return;
        }
    }
    for (int i = 0; i < element->childCount(); ++i)
        collectTexts(element->child(i), depth + 1, budget, out);
}
} // namespace

VTNativeSwitch::VTNativeSwitch(const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_labelView(new QWidget(this))
{
    vtEnsureAccessibility();
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A click hides the window's focus ring and a key brings it back.
    connect(&VTFocusVisibility::instance(), &VTFocusVisibility::changed, this, [this](QWidget* w) {
        if (w == window())
            update();
    });
    // The label is part of the control: invisible to the keyboard and the mouse.
    m_labelView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_labelView->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(m_labelView);
    layout->setContentsMargins(0, 0, 0, 0);
    // Runs on every toggle, programmatic ones included, so assistive technologies hear each change
    // of the checked state.
    connect(this, &QAbstractButton::toggled, this, [this] {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
        update();
    });
    setLabel(label);
}

QSizeF VTNativeSwitch::bodySizeFor(VTControlSize size)
{
    switch (size) {
    case VTControlSize::Mini:
        return {26, 15};
    case VTControlSize::Small:
        return {32, 18};
    case VTControlSize::Large:
    case VTControlSize::ExtraLarge:
        return {44, 26};
    case VTControlSize::Regular:
        break;
    }
    // Regular and any unlisted value end up here.
    return {38, 22};
}

void VTNativeSwitch::setBodySize(const QSizeF& size)
{
    m_bodySize = size;
    updateGeometry();
    layoutLabel();
    update();
}

void VTNativeSwitch::setLabel(const QString& text)
{
    auto* label = new VTLabel(text, VTColor::textPrimary());
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setLabelWidget(label);
}

void VTNativeSwitch::setLabelWidget(QWidget* content)
{
    // m_content is a QPointer, so content deleted elsewhere is null here and the delete does
    // nothing.
    delete m_content;
    m_content = content;
    if (content) {
        content->setFocusPolicy(Qt::NoFocus);
        // Only children present now lose their focus; children added later keep their own policy.
        for (QWidget* child : content->findChildren<QWidget*>())
            child->setFocusPolicy(Qt::NoFocus);
        m_labelView->layout()->addWidget(content);
    }
    updateGeometry();
    layoutLabel();
}

QRectF VTNativeSwitch::capsuleRect() const
{
    // Pinned to the right edge with a 4 px inset; never left of 4 px, so a narrow switch lets the
    // capsule overflow on the right. Example: width 150, body 38 gives x = 150 - 38 - 4 = 108;
    // height 30, body 22 gives y = 4.
    const qreal x = qMax(width() - m_bodySize.width() - edgeInset, qreal(edgeInset));
    const qreal y = (height() - m_bodySize.height()) / 2;
    return {QPointF(x, y), m_bodySize};
}

bool VTNativeSwitch::hasKeyboardFocus() const
{
    // Focus inside an inactive window does not count, so the ring disappears when the window loses
    // activation.
    return window() && window()->isActiveWindow() && window()->focusWidget() == this && hasFocus();
}

int VTNativeSwitch::labelNaturalWidth() const
{
    if (!m_content)
        return 0;
    // A VTLabel reports the width of its unwrapped lines; other content reports its size hint.
    if (auto* label = qobject_cast<VTLabel*>(m_content.data()))
        return label->naturalWidth();
    return m_content->sizeHint().width();
}

int VTNativeSwitch::labelHeightFor(int width) const
{
    if (!m_content)
        return 0;
    if (m_content->hasHeightForWidth())
        return m_content->heightForWidth(width);
    return m_content->sizeHint().height();
}

QSize VTNativeSwitch::fittingSize(int proposedWidth) const
{
    const int capsuleWidth = qCeil(m_bodySize.width());
    const int capsuleHeight = qCeil(m_bodySize.height());
    // Example: label natural width 100 and body 38x22 give w = 100 + 38 + 12 = 150, the label is
    // measured at 150 - 38 - 12 = 100, and with a 16 px label height the result is 150 x
    // max(max(22, 16) + 8, 28) = 150 x 30.
    const int w = proposedWidth >= 0 ? proposedWidth : labelNaturalWidth() + capsuleWidth + fitExtra;
    const int labelHeight = labelHeightFor(qMax(w - capsuleWidth - fitExtra, 1));
    return {qMax(w, capsuleWidth + 8), qMax(qMax(capsuleHeight, labelHeight) + 8, minimumControlHeight)};
}

QSize VTNativeSwitch::sizeHint() const
{
    return fittingSize(-1);
}

QSize VTNativeSwitch::minimumSizeHint() const
{
    // Only the capsule plus 8 px is required horizontally; the height is the one of the natural
    // width.
    return {qCeil(m_bodySize.width()) + 8, fittingSize(-1).height()};
}

int VTNativeSwitch::heightForWidth(int width) const
{
    return fittingSize(width).height();
}

void VTNativeSwitch::layoutLabel()
{
    // Example: capsule at x = 108 leaves the label 108 - 8 = 100 px wide and the full height.
    m_labelView->setGeometry(0, 0, qMax(qFloor(capsuleRect().x()) - labelGap, 0), height());
}

void VTNativeSwitch::resizeEvent(QResizeEvent* event)
{
    layoutLabel();
    QAbstractButton::resizeEvent(event);
}

void VTNativeSwitch::paintEvent(QPaintEvent*)
{
    const VTAppearanceMode mode = VTAppearance::of(this);
    const QRectF capsule = capsuleRect();
    const qreal radius = capsule.height() / 2;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Only the capsule is dimmed when disabled; the knob is drawn at full opacity.
    painter.setOpacity(isEnabled() ? 1.0 : 0.65);
    painter.setBrush((isChecked() ? VTColor::textPrimary() : VTColor::textTertiary()).resolve(mode));
    painter.drawRoundedRect(capsule, radius, radius);

    painter.setOpacity(1.0);
    // The knob is a circle inset 2 px from the capsule: for a 22 px capsule it is 18 px, at the
    // right end when checked and at the left end otherwise.
    const qreal knob = capsule.height() - 4;
    const qreal knobX = isChecked() ? capsule.right() - 2 - knob : capsule.left() + 2;
    painter.setBrush(VTColor::surfaceBase().resolve(mode));
    painter.drawEllipse(QRectF(knobX, capsule.top() + 2, knob, knob));

    if (hasKeyboardFocus() && VTFocusVisibility::ringFor(this))
        VTFocusOutline::paint(painter, capsule, radius, this);
}

void VTNativeSwitch::toggleByUser()
{
    setChecked(!isChecked());
    Q_EMIT changed(isChecked());
    update();
}

bool VTNativeSwitch::accessibilityPress()
{
    if (!isEnabled())
        return false;
    toggleByUser();
    return true;
}

void VTNativeSwitch::mousePressEvent(QMouseEvent* event)
{
    // The base class's press and release handling never runs, so mouse input does not go through
    // QAbstractButton's own click path.
    event->accept();
    if (!isEnabled())
        return;
    setFocus(Qt::MouseFocusReason);
    if (isEnabled())
        toggleByUser();
}

void VTNativeSwitch::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept(); // no click tracking: the press already toggled
}

void VTNativeSwitch::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void VTNativeSwitch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space) {
        // Other keys go to QWidget directly, bypassing QAbstractButton's key handling.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat() && isEnabled())
        toggleByUser();
}

void VTNativeSwitch::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
        event->accept();
    else
        QWidget::keyReleaseEvent(event);
}

void VTNativeSwitch::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    update();
    // The ring is revealed on the next turn, and only if the switch still has keyboard focus then.
    QTimer::singleShot(0, this, [this] {
        if (hasKeyboardFocus())
            VTFocusRing::reveal(this, capsuleRect().adjusted(-4, -4, 4, 4).toAlignedRect());
    });
}

void VTNativeSwitch::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    update();
}

void VTNativeSwitch::changeEvent(QEvent* event)
{
    // Activation changes alter hasKeyboardFocus() and enabled changes the capsule opacity; both
    // need a repaint.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

bool VTNativeSwitch::hitButton(const QPoint& pos) const
{
    // The whole widget, label included, counts as the button.
    return rect().contains(pos);
}

QString VTNativeSwitch::accessibleLabel() const
{
    // A nested call made while the label is being read returns an empty string instead of
    // recursing.
    if (m_readingLabel)
        return {};
    m_readingLabel = true;
    QString result = accessibleName();
    if (result.isEmpty()) {
        int budget = accessibleTextBudget;
        QStringList texts;
        collectTexts(QAccessible::queryAccessibleInterface(m_labelView), 0, budget, texts);
        result = texts.join(QLatin1Char(' '));
    }
    m_readingLabel = false;
    return result;
}
