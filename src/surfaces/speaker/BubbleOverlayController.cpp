/*
 * shared() creates one process-wide controller on first use.
 */
#include "surfaces/speaker/BubbleOverlayController.h"

BubbleOverlayController& BubbleOverlayController::shared()
{
    static BubbleOverlayController controller;
    return controller;
}

void BubbleOverlayController::hide()
{
    if (window)
        window->hide();
}
