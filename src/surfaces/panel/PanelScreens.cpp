/*
 * Reads Qt's screens and converts each screen's full and available geometry to bottom-left
 * coordinates, using the primary screen's bottom edge as the reference.
 */
#include "surfaces/panel/PanelScreens.h"

#include "BrimwellKit/ScreenCoordinates.h"

#include <QGuiApplication>
#include <QScreen>

QList<CaptionPanelPlacement::Screen> QtPanelScreens::screens() const
{
    QList<CaptionPanelPlacement::Screen> result;
    const double reference = referenceHeight();
    for (QScreen* screen : QGuiApplication::screens())
        result.append({ScreenCoordinates::fromQt(screen->geometry(), reference),
                       ScreenCoordinates::fromQt(screen->availableGeometry(), reference)});
    return result;
}

int QtPanelScreens::mainScreen() const
{
    // indexOf gives -1 when the primary screen is not listed, and the max turns that into 0.
    return std::max(0, int(QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen())));
}

double QtPanelScreens::referenceHeight() const
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // QRect::bottom() is inclusive, so 1 is added: a 1080-high primary screen at y 0 gives 1080.
    // Without a primary screen the result is 0.
    return primary ? primary->geometry().bottom() + 1 : 0;
}
