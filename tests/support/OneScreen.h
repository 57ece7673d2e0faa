/*
 * Stands in for the panel's screen list in tests: one screen, index 0 as main, with a reference
 * height equal to its own.
 */
#pragma once
// One 1920 x 1080 screen without a top bar.
#include "surfaces/panel/PanelScreens.h"

class OneScreen final : public PanelScreens {
public:
    QList<CaptionPanelPlacement::Screen> screens() const override
    {
        return {{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)}};
    }
    int mainScreen() const override { return 0; }
    double referenceHeight() const override { return 1080; }
};
