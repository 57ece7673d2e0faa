#pragma once
// The caption feed's layout decisions, apart from its widgets: when the idle
// pill replaces the captions, when the toolbar is there and when it takes
// clicks, the feed's own background, the slab's side padding, and the look of
// the idle pill.
#include <QString>
#include <array>
#include <optional>

namespace CaptionFeedLayout {

struct Host {
    bool island = false;        // the feed is in island mode (CaptionSurfaceChoice::usesIsland)
    bool islandExpanded = false;
    bool hostedInNotch = false; // the content of an open island
    bool compactCaptions = false;
    double hostSideInset = 0;
};

// The idle pill instead of the captions: island mode, collapsed, not in an island.
bool showsIdle(const Host& host);
// The toolbar is part of the feed (otherwise absent altogether).
bool toolbarPresent(const Host& host);
// A present toolbar is visible and takes clicks only while one of these holds.
bool toolbarActive(bool hovering, bool settingsOpen, bool toolbarFocused);
// Corner radius of the feed's own rounded background; none when it has none.
std::optional<double> backgroundRadius(const Host& host);
// The content is filled with notchBackground (else clear).
bool contentFilled(const Host& host);
// Padding on each side of the slab (may be negative for an inset above 20).
double slabSideInset(const Host& host);

struct IdleLook {
    bool pillWarning = false; // warning colour, else historyInk
    double pillOpacity = 0.45;
    bool bars = false;
    std::array<double, 3> barHeights{};
    std::array<double, 3> barOpacities{};
    QString accessibleKey; // the source text of its accessibility label

    bool operator==(const IdleLook&) const = default;
};
IdleLook idleLook(bool running, bool silentTooLong, bool audioStalled, double level);

} // namespace CaptionFeedLayout
