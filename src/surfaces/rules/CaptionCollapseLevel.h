#pragma once
// How soon the island collapses after the last caption activity, and how the
// stored level is read (with the older "islandAutoCollapse" seconds).
#include <QString>
#include <optional>

enum class CaptionCollapseLevel { off, fast, medium, slow };

namespace CaptionCollapse {
std::optional<CaptionCollapseLevel> fromRawValue(const QString& raw);
QString rawValue(CaptionCollapseLevel level);
} // namespace CaptionCollapse

namespace CaptionAppearance {
// The stored level when it is one of the four raw values; otherwise from the
// older seconds: none medium, <= 0 off, <= 5 fast, >= 13 slow, else medium.
CaptionCollapseLevel storedCollapseLevel(const std::optional<QString>& collapseLevel, std::optional<double> seconds);
} // namespace CaptionAppearance
