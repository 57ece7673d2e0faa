/*
 * A main-page heading label in the primary text colour, drawn bold at 24 pixels.
 */
#include "foundation/MainPageTitle.h"

#include "foundation/VTAccessibility.h"
#include "foundation/VTColor.h"

MainPageTitle::MainPageTitle(const QString& title, QWidget* parent) : VTLabel(title, VTColor::textPrimary(), parent)
{
    vtEnsureAccessibility();
    QFont f = font();
    f.setPixelSize(24);
    f.setBold(true);
    setFont(f);
}
