#pragma once
// The screens the panel may be placed on, in bottom-left coordinates, and the
// conversion of panel frames to and from Qt's coordinates.
#include "surfaces/panel/CaptionPanelPlacement.h"

#include <QList>

class PanelScreens {
public:
    virtual ~PanelScreens() = default;
    virtual QList<CaptionPanelPlacement::Screen> screens() const = 0;
    // Index of the screen used without a source (Qt's primary screen).
    virtual int mainScreen() const = 0;
    // Qt's y of the primary screen's bottom edge, for ScreenCoordinates.
    virtual double referenceHeight() const = 0;
};

// Qt's screens.
class QtPanelScreens final : public PanelScreens {
public:
    QList<CaptionPanelPlacement::Screen> screens() const override;
    int mainScreen() const override;
    double referenceHeight() const override;
};
