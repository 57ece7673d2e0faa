#pragma once
// Every number of the drawn content in one place, as a pure function of the
// presenter's fields: margins, minimum width, outline and its radii, the shift
// that keeps the housing centred between unequal compact slots, the shadow, and
// where each client widget goes. View coordinates: origin at the top left of
// the drawn content, y down; the content hangs from the top centre of its
// panel, moved by `offset`.
#include "BrimwellKit/BrimwellState.h"
#include "BrimwellKit/BrimwellStyle.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

struct NotchLayoutInput {
    BrimwellStyle configured;   // the presenter's style as configured
    BrimwellStyle resolved;     // resolved for the panel's screen: notch or floating
    BrimwellState state = BrimwellState::Hidden;
    QSizeF notch;               // housing (or the stand-in rectangle)
    double menubarHeight = 0;
    bool hovering = false;
    bool increaseShadow = false;
    bool leadingDisabled = false;
    bool trailingDisabled = false;
    double leadingWidth = 0;    // measured compact slots, insets included
    double trailingWidth = 0;
    QSizeF expandedContent;     // the client's expanded widget at its ideal size
};

struct NotchLayout {
    static constexpr double kSafeAreaInset = 15;
    static constexpr double kSlotSideInset = 8;
    static constexpr double kSlotTopInset = 4;
    static constexpr double kSlotBottomInset = 8;
    static constexpr double kFloatingTopInset = 8;

    bool floating = false;
    double margin = 0;          // horizontal margin of the notch content
    double minWidth = 0;
    double topRadius = 0;       // notch outline radii; a floating panel's corner radius in topRadius
    double bottomRadius = 0;
    QSizeF size;                // the drawn content
    QRectF outline;             // the outline's rectangle, in view coordinates
    double compactXOffset = 0;
    QPointF offset;             // shift of the whole content (compact x shift, floating y shift)
    double shadowOpacity = 0;
    double shadowRadius = 0;
    // Client widgets; a widget whose presence is 0 is not shown.
    QRectF expandedRect;
    QRectF leadingRect;
    QRectF trailingRect;
    double expandedPresence = 0;
    double leadingPresence = 0;
    double trailingPresence = 0;

    static NotchLayout compute(const NotchLayoutInput& in);
    // A layout between two others, for a running animation (t from 0 to 1; a
    // spring may overshoot).
    static NotchLayout interpolate(const NotchLayout& from, const NotchLayout& to, double t);
    // How far the picture moves on the way from one layout to another, in
    // pixels: the largest move of an edge, a corner radius or the shadow's
    // blur. An opacity counts as its 255 levels, and a widget's presence as
    // those or its size, whichever is more (it also scales the widget).
    // The content view ends an animation once less than half a pixel of
    // this is left.
    static double visibleChange(const NotchLayout& from, const NotchLayout& to);

private:
    static NotchLayout notchView(const NotchLayoutInput& in);
    static NotchLayout floatingView(const NotchLayoutInput& in);
    static void applyShadow(const NotchLayoutInput& in, NotchLayout& out);
};
