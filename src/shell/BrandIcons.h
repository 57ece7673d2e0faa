#pragma once
// The product's marks, drawn as vectors at any size: the application icon (an
// orange-red rounded tile with a white glyph) and one single-colour tray icon
// per caption status.
//
// The geometry is written with the origin at the lower left and y upwards (a
// 1024-unit design grid for the glyph, an 18-unit grid for the tray icons); the
// drawing flips it once onto the painter. A drawing fills the rectangle it is
// given, stretching independently in x and y.
#include "shell/CaptionMenuStatus.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace BrandIcons {

// The application icon scaled into `rect`. The painter's state is kept.
void drawAppIcon(QPainter& painter, const QRectF& rect);

// The tray icon of `status` scaled into `rect`, in `color` (its alpha scaled
// where the icon is dimmed). The painter's state is kept.
void drawMenuIcon(QPainter& painter, CaptionMenuStatus status, const QRectF& rect, const QColor& color);

// The application icon at whatever size is asked for; made once. Main thread.
QIcon appImage();

// One icon per status, drawn in TrayIconTint's colour of the moment each time an
// image is needed; made once. Desktop trays do not tint images themselves, so
// whoever shows one sets it again when TrayIconTint::changed is emitted. Main thread.
const QHash<CaptionMenuStatus, QIcon>& templates();

} // namespace BrandIcons
