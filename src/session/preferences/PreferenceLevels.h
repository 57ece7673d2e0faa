#pragma once
// The size and collapse levels of the caption appearance, and how values written by
// earlier versions ("captionWidthFraction", "zhFont", "islandHeight",
// "islandAutoCollapse") become levels.
#include <QJsonValue>
#include <QString>
#include <optional>

namespace PreferenceLevels {
bool isSizeLevel(const QString& level); // "small", "medium", "large"
bool isCollapseLevel(const QString& level); // "off", "fast", "medium", "slow"

// A stored level string wins when it is a size level; otherwise the legacy
// number decides (none: not a number or missing).
QString widthLevel(const std::optional<QString>& stored, const QJsonValue& legacyFraction);
QString fontLevel(const std::optional<QString>& stored, double legacyPointSize);
QString islandHeightLevel(const std::optional<QString>& stored, const QJsonValue& legacyHeight);
// The stored collapse level when it is one, else the legacy seconds.
QString collapseLevel(const std::optional<QString>& stored, std::optional<double> legacySeconds);
} // namespace PreferenceLevels
