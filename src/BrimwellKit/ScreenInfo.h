#pragma once
// One screen as the kit sees it. Rectangles are in bottom-left coordinates
// (origin at the lower left of the primary screen, y upwards); see
// ScreenCoordinates for the one conversion to and from Qt's.
#include <QRectF>
#include <QString>

#include <optional>

struct ScreenInfo {
    std::optional<int> id;   // process-wide number of the screen name; none without a name
    QString name;            // connector name, as QScreen::name()
    QRectF frame;            // the whole screen
    QRectF visibleFrame;     // the screen less the top strip (panels, menu bar)
    bool builtIn = false;    // the machine's own display (eDP, LVDS, DSI)
    // Areas left and right of a camera housing; both present only on a screen with one.
    std::optional<QRectF> auxiliaryTopLeftArea;
    std::optional<QRectF> auxiliaryTopRightArea;
    double topInset = 0;     // height of the housing (the top safe-area inset)

    friend bool operator==(const ScreenInfo&, const ScreenInfo&) = default;
};
