#pragma once
// The rules of the caption-window settings: which rows exist for the current
// surface and mode, the choices of each picker (source texts), the label read
// out for a stored value, and the opacity's percentage. Pure functions.
#include "session/records/CaptionMode.h"

#include <QList>
#include <QString>
#include <utility>

namespace CaptionWindowRules {

// (source text, stored value) in display order.
using Choices = QList<std::pair<QString, QString>>;

// Island-only rows (height, collapse) while the island is the surface:
// meeting mode and "island".
bool islandRows(const QString& surface, EffectiveMode mode);
// Window-only rows (opacity, click-through) while the surface is "window".
bool windowRows(const QString& surface);
// The hint under the surface picker (a source text).
QString surfaceHint(const QString& surface);

Choices surfaceChoices();
Choices displayChoices();
Choices chunkLengthChoices();
Choices fontFamilyChoices();
Choices collapseChoices();
// A size picker's three steps: low, "中", high.
Choices sizeChoices(const QString& low, const QString& high);

// The source text of `value` among `choices`, else `fallback` (compared exactly).
QString labelOf(const Choices& choices, const QString& value, const QString& fallback);
// Each row's spoken value for a stored value; unknown values take the row's fallback.
QString surfaceLabel(const QString& surface);     // "灵动岛" only for "island"
QString displayLabel(const QString& display);     // "双语" for an unknown value, as the captions show it
QString sizeLabel(const QString& level, const QString& low, const QString& high); // "中" otherwise
QString chunkLengthLabel(const QString& length);  // "中" otherwise
QString fontFamilyLabel(const QString& family);   // "系统" otherwise
QString collapseLabel(const QString& level);      // "中" otherwise

// The opacity as a whole percentage, truncated: 0.925 gives 92.
int opacityPercent(double opacity);

} // namespace CaptionWindowRules
