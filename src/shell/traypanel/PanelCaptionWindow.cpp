#include "shell/traypanel/PanelCaptionWindow.h"

#include "surfaces/panel/CaptionPanelController.h"

bool PanelCaptionWindow::visible() const
{
    const auto* panel = m_controller.panel();
    return panel && panel->isVisible();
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
