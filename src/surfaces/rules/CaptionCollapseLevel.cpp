/*
 * One table maps the four collapse levels to their stored names in both directions.
 * storedCollapseLevel() reads the preference through PreferenceLevels and falls back to medium.
 */
#include "surfaces/rules/CaptionCollapseLevel.h"

#include "session/preferences/PreferenceLevels.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<CaptionCollapseLevel, const char*>, 4> kLevels{{
    {CaptionCollapseLevel::off, "off"},
    {CaptionCollapseLevel::fast, "fast"},
    {CaptionCollapseLevel::medium, "medium"},
    {CaptionCollapseLevel::slow, "slow"},
}};
} // namespace

namespace CaptionCollapse {

std::optional<CaptionCollapseLevel> fromRawValue(const QString& raw)
{
    for (const auto& [level, name] : kLevels) {
        // The match is exact and case-sensitive: "Fast" gives no level.
        if (raw == QLatin1String(name))
            return level;
    }
    return std::nullopt;
}

QString rawValue(CaptionCollapseLevel level)
{
    for (const auto& [candidate, name] : kLevels) {
        if (candidate == level)
            return QLatin1String(name);
    }
    // This is reached only for a value outside the table.
    return QStringLiteral("medium");
}

} // namespace CaptionCollapse

namespace CaptionAppearance {

CaptionCollapseLevel storedCollapseLevel(const std::optional<QString>& collapseLevel, std::optional<double> seconds)
{
    // One reading of the stored level for the session and the surfaces.
    return CaptionCollapse::fromRawValue(PreferenceLevels::collapseLevel(collapseLevel, seconds))
        .value_or(CaptionCollapseLevel::medium);
}

} // namespace CaptionAppearance
