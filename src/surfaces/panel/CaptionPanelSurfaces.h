#pragma once
// The session's hook into the caption surfaces, answered by the panel controller
// (which forwards the island's share to the island controller).
#include "session/ports/CaptionSurfaces.h"

class CaptionPanelController;
class CaptionState;

class CaptionPanelSurfaces final : public CaptionSurfaces {
public:
    explicit CaptionPanelSurfaces(CaptionPanelController& controller) : m_controller(controller) {}
    // Registers a hook over `controller` with `state`.
    static void install(CaptionState& state, CaptionPanelController& controller);

    void switchSurface(bool showIfRunning, bool force) override;
    void applyWidthSelection() override;
    void applyAppearance() override;
    void applySharing() override;
    void applyPlacement(bool force, bool always) override;
    void followSource() override;
    void noteIslandActivity() override;
    void show() override;
    void hide() override;

private:
    CaptionPanelController& m_controller;
};
