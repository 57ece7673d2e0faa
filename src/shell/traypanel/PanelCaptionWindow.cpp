#include "shell/traypanel/PanelCaptionWindow.h"

#include "surfaces/panel/CaptionPanelController.h"

bool PanelCaptionWindow::visible() const
{
    // The desktop panel, or the island drawn in that same panel.
    if (const auto* panel = m_controller.panel(); panel && panel->isVisible())
        return true;
    // The island drawn by the notch kit.
    const CaptionIslandEngine* island = m_controller.islandEngine();
    return island && island->visible();
}

void PanelCaptionWindow::toggleVisible()
{
    m_controller.toggleVisible();
}

void PanelCaptionWindow::show()
{
    m_controller.show();
}

void PanelCaptionWindow::place(bool force)
{
    m_controller.place(force);
}
