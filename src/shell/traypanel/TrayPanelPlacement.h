#pragma once
// Where the tray panel opens: centred on the tray icon, below it when the icon
// is in the upper half of the screen area and above it otherwise; at the
// cursor when the tray reports no icon frame; always inside the available
// screen area (pushed in from any edge it would cross).
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace TrayPanelPlacement {
// `icon`: the icon's frame, when the tray reports a usable one.
QRect frame(std::optional<QRect> icon, QPoint cursor, QSize panel, QRect available);
} // namespace TrayPanelPlacement
