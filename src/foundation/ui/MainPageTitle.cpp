/*
 * Builds a page title in textPrimary, installing the accessibility factory and setting a 24 px
 * bold font.
 */
#include "foundation/ui/MainPageTitle.h"

#include "foundation/ui/VTAccessibility.h"
#include "foundation/ui/VTColor.h"

MainPageTitle::MainPageTitle(const QString& title, QWidget* parent) : VTLabel(title, VTColor::textPrimary(), parent)
{
    vtEnsureAccessibility();
    QFont f = font();
    f.setPixelSize(24);
    f.setBold(true);
    setFont(f);
}
