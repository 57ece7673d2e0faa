/*
 * Pure layout rules over the Host flags, plus idleLook(), which derives the idle pill's opacity,
 * bar sizes and accessibility key from the running, stall and silence flags and the audio level.
 */
#include "surfaces/rules/CaptionFeedLayout.h"

#include <algorithm>

namespace CaptionFeedLayout {

bool showsIdle(const Host& host)
{
    return host.island && !host.islandExpanded && !host.hostedInNotch;
}

bool toolbarPresent(const Host& host)
{
    return !showsIdle(host);
}

bool toolbarActive(bool hovering, bool settingsOpen, bool toolbarFocused)
{
    return hovering || settingsOpen || toolbarFocused;
}

std::optional<double> backgroundRadius(const Host& host)
{
    if (host.hostedInNotch || !(host.island || host.compactCaptions))
        return std::nullopt;
    // A radius of 18 applies only to a collapsed island. An open island, or compact captions
    // outside an island, get 22.
    return host.island && !host.islandExpanded ? 18.0 : 22.0;
}

bool contentFilled(const Host& host)
{
    return host.island || host.hostedInNotch;
}

double slabSideInset(const Host& host)
{
    // For example, an inset of 12 leaves 8; an inset of 24 gives -4.
    return host.hostedInNotch || host.island ? 20 - host.hostSideInset : 20;
}

IdleLook idleLook(bool running, bool silentTooLong, bool audioStalled, double level)
{
    IdleLook look;
    look.pillWarning = silentTooLong;
    look.pillOpacity = running ? 0.92 : 0.45;
    look.bars = running;
    // The level is clamped to 0 to 1, so the bar heights range from 6, 4, 6 at level 0 to 16, 18,
    // 16 at level 1.
    const double l = std::clamp(level, 0.0, 1.0);
    look.barHeights = {10 * l + 6, 14 * l + 4, 10 * l + 6};
    look.barOpacities = {0.55 * l + 0.35, 0.5 * l + 0.28, 0.55 * l + 0.35};
    // Not running takes precedence, then a stalled input ahead of silence.
    if (!running)
        look.accessibleKey = QStringLiteral("字幕");
    else if (audioStalled)
        look.accessibleKey = QStringLiteral("音频输入停止了：检查输出设备是否被拔掉");
    else if (silentTooLong)
        look.accessibleKey = QStringLiteral("没听到声音");
    else
        look.accessibleKey = QStringLiteral("正在听…");
    return look;
}

} // namespace CaptionFeedLayout
