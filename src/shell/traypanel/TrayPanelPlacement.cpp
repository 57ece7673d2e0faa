#include "shell/traypanel/TrayPanelPlacement.h"

#include <algorithm>

namespace TrayPanelPlacement {

namespace {
constexpr int gap = 4; // between the icon (or cursor) and the panel

int clampInto(int start, int length, int areaStart, int areaLength)
{
    // An area smaller than the panel keeps the panel's start edge visible.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}
} // namespace

QRect frame(std::optional<QRect> icon, QPoint cursor, QSize panel, QRect available)
{
    const QRect anchor = icon && icon->isValid() && !icon->isEmpty() ? *icon : QRect(cursor, QSize(1, 1));
    const bool below = anchor.center().y() < available.center().y();
    int x = icon && icon->isValid() && !icon->isEmpty() ? anchor.center().x() - panel.width() / 2 : anchor.left();
    int y = below ? anchor.bottom() + 1 + gap : anchor.top() - gap - panel.height();
    x = clampInto(x, panel.width(), available.left(), available.width());
    y = clampInto(y, panel.height(), available.top(), available.height());
    return QRect(QPoint(x, y), panel);
}

} // namespace TrayPanelPlacement
