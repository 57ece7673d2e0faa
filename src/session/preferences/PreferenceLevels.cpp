/*
 * Turns stored level strings, or numbers left by earlier versions, into level names. The three
 * size readers share bySize, each with its own thresholds, while collapseLevel has its own mapping
 * of seconds.
 */
#include "session/preferences/PreferenceLevels.h"

namespace {
const QString kSmall = QStringLiteral("small");
const QString kMedium = QStringLiteral("medium");
const QString kLarge = QStringLiteral("large");

// A valid stored level wins, and an invalid stored string falls through to the legacy number. A
// missing or non-positive number gives medium; otherwise the thresholds decide. For widths, 0.3 is
// small, 0.5 medium and 0.7 large against the thresholds 0.38 and 0.66.
QString bySize(const std::optional<QString>& stored, std::optional<double> legacy, double smallBelow,
               double largeFrom)
{
    if (stored && PreferenceLevels::isSizeLevel(*stored))
        return *stored;
    if (!legacy || *legacy <= 0)
        return kMedium;
    if (*legacy < smallBelow)
        return kSmall;
    if (*legacy >= largeFrom)
        return kLarge;
    return kMedium;
}

// A JSON value that is not a number, such as a string or null, counts as absent rather than zero.
std::optional<double> number(const QJsonValue& value)
{
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}
} // namespace

namespace PreferenceLevels {

bool isSizeLevel(const QString& level)
{
    return level == kSmall || level == kMedium || level == kLarge;
}

bool isCollapseLevel(const QString& level)
{
    return level == QLatin1String("off") || level == QLatin1String("fast") || level == kMedium
        || level == QLatin1String("slow");
}

QString widthLevel(const std::optional<QString>& stored, const QJsonValue& legacyFraction)
{
    return bySize(stored, number(legacyFraction), 0.38, 0.66);
}

QString fontLevel(const std::optional<QString>& stored, double legacyPointSize)
{
    // A point size of 16 is small, 17 through 22 is medium and 23 or more is large; 0 or less
    // counts as unset.
    return bySize(stored, legacyPointSize, 17, 23);
}

QString islandHeightLevel(const std::optional<QString>& stored, const QJsonValue& legacyHeight)
{
    return bySize(stored, number(legacyHeight), 124, 190);
}

QString collapseLevel(const std::optional<QString>& stored, std::optional<double> legacySeconds)
{
    if (stored && isCollapseLevel(*stored))
        return *stored;
    if (!legacySeconds)
        return kMedium;
    // Unlike the size levels, zero or negative seconds is a real choice here, collapse off. For
    // example, 5 seconds is fast, 6 is medium and 13 is slow.
    if (*legacySeconds <= 0)
        return QStringLiteral("off");
    if (*legacySeconds <= 5)
        return QStringLiteral("fast");
    if (*legacySeconds >= 13)
        return QStringLiteral("slow");
    return kMedium;
}

} // namespace PreferenceLevels
