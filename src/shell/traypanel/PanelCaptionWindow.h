#pragma once
// CaptionWindowControl over the process's caption panel controller: the
// desktop panel or the island (the notch kit's or the panel-drawn one).
#include "shell/traypanel/CaptionWindowControl.h"

class CaptionPanelController;

class PanelCaptionWindow final : public CaptionWindowControl {
public:
    explicit PanelCaptionWindow(CaptionPanelController& controller) : m_controller(controller) {}

    bool visible() const override;
    void toggleVisible() override;
    void show() override;
    void place(bool force) override;

private:
    CaptionPanelController& m_controller;
};
