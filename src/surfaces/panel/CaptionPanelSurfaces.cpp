/*
 * Adapts the session's CaptionSurfaces port to the panel controller, passing each call straight
 * through. install() gives the state a shared instance that holds only a reference to the
 * controller, so the controller must outlive every copy the state keeps.
 */
#include "surfaces/panel/CaptionPanelSurfaces.h"

#include "session/CaptionState.h"
#include "surfaces/panel/CaptionPanelController.h"

void CaptionPanelSurfaces::install(CaptionState& state, CaptionPanelController& controller)
{
    state.setSurfaces(std::make_shared<CaptionPanelSurfaces>(controller));
}

void CaptionPanelSurfaces::switchSurface(bool showIfRunning, bool force)
{
    m_controller.switchSurface(showIfRunning, force);
}

void CaptionPanelSurfaces::applyWidthSelection()
{
    m_controller.applyWidthSelection();
}

void CaptionPanelSurfaces::applyAppearance()
{
    m_controller.applyAppearance();
}

void CaptionPanelSurfaces::applySharing()
{
    m_controller.applySharing();
}

void CaptionPanelSurfaces::applyPlacement(bool force, bool always)
{
    (void)always;
    m_controller.place(force);
}

void CaptionPanelSurfaces::followSource()
{
    m_controller.followSourceIfMoved();
}

void CaptionPanelSurfaces::noteIslandActivity()
{
    m_controller.noteIslandActivity();
}

void CaptionPanelSurfaces::show()
{
    m_controller.show();
}

void CaptionPanelSurfaces::hide()
{
    m_controller.hide();
}
