/*
 * Turns the presenter's fields into one NotchLayout: the resolved style picks the notch or the
 * floating geometry, then the state and hover set the shadow. interpolate blends two computed
 * layouts for each animation frame, and visibleChange measures how many pixels of change are left
 * between two layouts. All functions are static and keep no state.
 */
#include "BrimwellKit/NotchLayout.h"

#include <algorithm>
#include <cmath>

NotchLayout NotchLayout::compute(const NotchLayoutInput& in)
{
    // Only the resolved style picks the geometry; the configured style only supplies corner radii
    // to it.
    NotchLayout out = in.resolved.isNotch() ? notchView(in) : floatingView(in);
    applyShadow(in, out);
    return out;
}

void NotchLayout::applyShadow(const NotchLayoutInput& in, NotchLayout& out)
{
    // Raised only when increaseShadow and hovering are both set.
    const bool raised = in.increaseShadow && in.hovering;
    switch (in.state) {
    case BrimwellState::Expanded:
        out.shadowOpacity = raised ? 0.8 : 0.5;
        out.shadowRadius = raised ? 20 : 10;
        break;
    case BrimwellState::Compact:
        out.shadowOpacity = raised ? 0.8 : 0;
        out.shadowRadius = raised ? 20 : 10;
        break;
    case BrimwellState::Hidden:
        out.shadowOpacity = raised ? 0.8 : 0;
        out.shadowRadius = 0;
        break;
    }
}

NotchLayout NotchLayout::notchView(const NotchLayoutInput& in)
{
    NotchLayout out;
    const double nw = in.notch.width();
    const double nh = in.notch.height();
    const bool expanded = in.state == BrimwellState::Expanded;
    const bool compact = in.state == BrimwellState::Compact;
    // Radii come from the configured notch style, otherwise 15 and 20.
    const double t = in.configured.isNotch() ? in.configured.topCornerRadius() : 15;
    const double b = in.configured.isNotch() ? in.configured.bottomCornerRadius() : 20;

    // Outside Expanded, the margin, top radius and bottom radius are the fixed 6, 6 and 14.
    out.margin = expanded ? t : 6;
    // With a housing 200 wide and t = 15, the minimum width is 230 when expanded and 212
    // otherwise.
    out.minWidth = expanded ? (in.configured.isNotch() ? nw + 2 * t : nw + 30) : nw + 12;
    out.topRadius = expanded ? t : 6;
    out.bottomRadius = expanded ? b : 14;
    // Leading 40 and trailing 60 put the housing 10 left of the layer's centre; an offset of +10
    // moves the content right by 10 so the housing stays centred.
    out.compactXOffset = (in.trailingWidth - in.leadingWidth) / 2.0;

    // Compact layer: [leading][housing spacer][trailing], or the spacer alone.
    const bool leading = compact && !in.leadingDisabled;
    const bool trailing = compact && !in.trailingDisabled;
    const double lw = leading ? in.leadingWidth : 0;
    const double tw = trailing ? in.trailingWidth : 0;
    const double layerW = compact ? lw + nw + tw : nw;
    // A hovered compact layer grows to the menu bar's height.
    const double layerH = compact && in.hovering ? in.menubarHeight : nh;

    // Expanded layer: the client's view below the housing with 15 around it.
    const QSizeF ec = in.expandedContent;
    // The expanded layer is at least the housing's width, and otherwise the content plus 15 on
    // each side; its height is the housing, then the content, then 15 below.
    const double expW = expanded ? std::max(nw, ec.width() + 2 * kSafeAreaInset) : 0;
    const double expH = expanded ? nh + ec.height() + kSafeAreaInset : 0;

    const double stackW = std::max(layerW, expW);
    const double stackH = std::max(layerH, expH);
    // Compact, housing 200×32, leading 40, trailing 60, not hovering: the layer is 300 wide, so
    // the width is max(212, 300 + 12) = 312 and the height is 32.
    out.size = QSizeF(std::max(out.minWidth, stackW + 2 * out.margin), std::max(nh, stackH));
    const double stackX = (out.size.width() - stackW) / 2.0;
    const double stackY = (out.size.height() - stackH) / 2.0;

    // Outside Compact the whole content is not shifted, so the layer carries compactXOffset
    // itself.
    const double layerX = stackX + (stackW - layerW) / 2.0 + (compact ? 0 : out.compactXOffset);
    const double layerY = stackY + (stackH - layerH) / 2.0;
    // Clamped to 0 when the layer is shorter than the 12 pixels of top and bottom inset.
    const double slotH = std::max(0.0, layerH - kSlotTopInset - kSlotBottomInset);
    out.leadingRect = QRectF(layerX + kSlotSideInset, layerY + kSlotTopInset,
                             std::max(0.0, in.leadingWidth - kSlotSideInset), slotH);
    // The trailing slot starts right after the leading width and the housing; its side inset is
    // taken off its far end.
    out.trailingRect = QRectF(layerX + lw + nw, layerY + kSlotTopInset,
                              std::max(0.0, in.trailingWidth - kSlotSideInset), slotH);
    out.leadingPresence = leading ? 1 : 0;
    out.trailingPresence = trailing ? 1 : 0;

    // Computed in every state, unlike expW, so the expanded widget has a place even when it is not
    // shown.
    const double expLayerW = std::max(nw, ec.width() + 2 * kSafeAreaInset);
    // In Compact the content is shifted by +compactXOffset; subtracting it here keeps the expanded
    // widget centred on the panel.
    const double expX = stackX + (stackW - expLayerW) / 2.0 - (compact ? out.compactXOffset : 0);
    out.expandedRect = QRectF(expX + (expLayerW - ec.width()) / 2.0, stackY + nh, ec.width(), ec.height());
    out.expandedPresence = expanded ? 1 : 0;

    if (in.state == BrimwellState::Hidden) {
        // When hidden, the outline shrinks to minWidth, centred, at the housing's height, and is
        // inset by half a pixel on each side.
        out.outline = QRectF((out.size.width() - out.minWidth) / 2.0 + 0.5, 0, out.minWidth - 1, nh);
    } else {
        out.outline = QRectF(0.5, 0, out.size.width() - 1, out.size.height());
    }
    out.offset = QPointF(compact ? out.compactXOffset : 0, 0);
    return out;
}

NotchLayout NotchLayout::floatingView(const NotchLayoutInput& in)
{
    NotchLayout out;
    out.floating = true;
    // A floating panel has one radius: the configured floating radius, otherwise 20.
    out.topRadius = in.configured.isFloating() ? in.configured.cornerRadius() : 20;
    out.bottomRadius = out.topRadius;
    const QSizeF ec = in.expandedContent;
    // A 300×100 client widget gives a panel of 330×123.
    out.size = QSizeF(ec.width() + 2 * kSafeAreaInset, ec.height() + kFloatingTopInset + kSafeAreaInset);
    out.minWidth = out.size.width();
    out.margin = kSafeAreaInset;
    out.outline = QRectF(QPointF(0, 0), out.size);
    out.expandedRect = QRectF(kSafeAreaInset, kFloatingTopInset, ec.width(), ec.height());
    out.expandedPresence = 1; // shown in every state; the shift moves it out of sight
    // Outside Expanded, the panel sits its own height above the top edge.
    out.offset = QPointF(0, in.state == BrimwellState::Expanded ? 0 : -out.size.height());
    return out;
}

namespace {
double mix(double a, double b, double t) { return a + (b - a) * t; }
QRectF mix(const QRectF& a, const QRectF& b, double t)
{
    return QRectF(mix(a.x(), b.x(), t), mix(a.y(), b.y(), t), mix(a.width(), b.width(), t), mix(a.height(), b.height(), t));
}
}

NotchLayout NotchLayout::interpolate(const NotchLayout& from, const NotchLayout& to, double t)
{
    // Starting from `to` means the floating flag takes the target's value at once.
    NotchLayout out = to;
    out.margin = mix(from.margin, to.margin, t);
    out.minWidth = mix(from.minWidth, to.minWidth, t);
    out.topRadius = mix(from.topRadius, to.topRadius, t);
    out.bottomRadius = mix(from.bottomRadius, to.bottomRadius, t);
    out.size = QSizeF(mix(from.size.width(), to.size.width(), t), mix(from.size.height(), to.size.height(), t));
    out.outline = mix(from.outline, to.outline, t);
    out.compactXOffset = mix(from.compactXOffset, to.compactXOffset, t);
    out.offset = QPointF(mix(from.offset.x(), to.offset.x(), t), mix(from.offset.y(), to.offset.y(), t));
    // Clamped because a spring's t can overshoot past 1.
    out.shadowOpacity = std::clamp(mix(from.shadowOpacity, to.shadowOpacity, t), 0.0, 1.0);
    out.shadowRadius = std::max(0.0, mix(from.shadowRadius, to.shadowRadius, t));
    // A widget keeps its place while it leaves, and takes its new one at once when it arrives.
    out.expandedRect = to.expandedPresence > 0 ? to.expandedRect : from.expandedRect;
    out.leadingRect = to.leadingPresence > 0 ? to.leadingRect : from.leadingRect;
    out.trailingRect = to.trailingPresence > 0 ? to.trailingRect : from.trailingRect;
    out.expandedPresence = std::clamp(mix(from.expandedPresence, to.expandedPresence, t), 0.0, 1.0);
    out.leadingPresence = std::clamp(mix(from.leadingPresence, to.leadingPresence, t), 0.0, 1.0);
    out.trailingPresence = std::clamp(mix(from.trailingPresence, to.trailingPresence, t), 0.0, 1.0);
    return out;
}

double NotchLayout::visibleChange(const NotchLayout& from, const NotchLayout& to)
{
    // Opacity and presence are weighted by 255, so an opacity going from 0.5 to 0.498 counts as
    // 0.51 pixels.
    constexpr double levels = 255;
    double change = 0;
    // Keeps the largest single change, not a sum.
    auto moved = [&change](double a, double b, double weight = 1) { change = std::max(change, std::abs(b - a) * weight); };
    auto movedRect = [&moved](const QRectF& a, const QRectF& b) {
        moved(a.left(), b.left());
        moved(a.top(), b.top());
        moved(a.right(), b.right());
        moved(a.bottom(), b.bottom());
    };
    auto presence = [&moved](double a, double b, const QRectF& fromRect, const QRectF& toRect) {
        const QSizeF size = fromRect.size().expandedTo(toRect.size());
        // The weight is the larger of 255 and the widget's size. For a 400×80 widget, a presence
        // of 0.99 still 0.01 away counts as 4 pixels.
        moved(a, b, std::max({levels, size.width(), size.height()}));
    };
    moved(from.topRadius, to.topRadius);
    moved(from.bottomRadius, to.bottomRadius);
    moved(from.size.width(), to.size.width());
    moved(from.size.height(), to.size.height());
    movedRect(from.outline, to.outline);
    moved(from.offset.x(), to.offset.x());
    moved(from.offset.y(), to.offset.y());
    moved(from.shadowRadius, to.shadowRadius);
    moved(from.shadowOpacity, to.shadowOpacity, levels);
    presence(from.expandedPresence, to.expandedPresence, from.expandedRect, to.expandedRect);
    presence(from.leadingPresence, to.leadingPresence, from.leadingRect, to.leadingRect);
    presence(from.trailingPresence, to.trailingPresence, from.trailingRect, to.trailingRect);
    return change;
}
