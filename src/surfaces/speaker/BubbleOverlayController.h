#pragma once
// Would hold the window of a caption bubble beside the person speaking (see
// SpeakerLocator). Nothing gives it a window, so hiding it does nothing.
#include <QPointer>
#include <QWidget>

class BubbleOverlayController {
public:
    static BubbleOverlayController& shared();

    QPointer<QWidget> window; // never set
    // Orders the bubble's window out, when there is one.
    void hide();
};
