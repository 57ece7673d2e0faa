/*
 * Pure helpers that describe the caption-window settings: which optional rows apply to a surface
 * and mode, the pairs of source text and stored value for each picker, and the spoken label for a
 * stored value. A label is found by an exact match on the stored value, with a fallback for each
 * row. The choice lists are rebuilt on every call.
 */
#include "mainwindow/settings/CaptionWindowRules.h"

#include <cmath>

namespace CaptionWindowRules {

namespace {
std::pair<QString, QString> choice(const char* text, const char* value)
{
    // The display text is read as UTF-8 because it holds Chinese characters, while the stored
    // values are ASCII and read as Latin-1.
    return {QString::fromUtf8(text), QString::fromLatin1(value)};
}
} // namespace

bool islandRows(const QString& surface, EffectiveMode mode)
{
    // Both must hold: the island surface outside meeting mode gets no island rows.
    return mode == EffectiveMode::meeting && surface == QLatin1String("island");
}

bool windowRows(const QString& surface)
{
    return surface == QLatin1String("window");
}

QString surfaceHint(const QString& surface)
{
    return windowRows(surface) ? QStringLiteral("桌面窗口可拖动、可改大小。")
                               : QStringLiteral("灵动岛贴在屏幕顶部；桌面窗口可拖动、可改大小。");
}

Choices surfaceChoices()
{
    return {choice("灵动岛", "island"), choice("桌面窗口", "window")};
}

Choices displayChoices()
{
    return {choice("双语", "both"), choice("仅译文", "translation"), choice("仅原文", "source")};
}

Choices chunkLengthChoices()
{
    return {choice("短", "short"), choice("中", "medium"), choice("长", "long")};
}

Choices fontFamilyChoices()
{
    return {choice("系统", "system"), choice("圆体", "rounded"), choice("衬线", "serif"), choice("等宽", "mono")};
}

Choices collapseChoices()
{
    return {choice("关", "off"), choice("快", "fast"), choice("中", "medium"), choice("慢", "slow")};
}

Choices sizeChoices(const QString& low, const QString& high)
{
    // Only the middle step's text is fixed; the outer texts come from the caller, so width and
    // font size can use different words.
    return {{low, QStringLiteral("small")}, choice("中", "medium"), {high, QStringLiteral("large")}};
}

QString labelOf(const Choices& choices, const QString& value, const QString& fallback)
{
    // The first match wins; an unknown value falls through to the fallback.
    for (const auto& [text, stored] : choices) {
        if (stored == value)
            return text;
    }
    return fallback;
}

QString surfaceLabel(const QString& surface)
{
    // This one is not looked up in surfaceChoices: any value other than island is labelled as the
    // desktop window.
    return surface == QLatin1String("island") ? QStringLiteral("灵动岛") : QStringLiteral("桌面窗口");
}

QString displayLabel(const QString& display)
{
    return labelOf(displayChoices(), display, QStringLiteral("双语"));
}

QString sizeLabel(const QString& level, const QString& low, const QString& high)
{
    return labelOf(sizeChoices(low, high), level, QStringLiteral("中"));
}

QString chunkLengthLabel(const QString& length)
{
    return labelOf(chunkLengthChoices(), length, QStringLiteral("中"));
}

QString fontFamilyLabel(const QString& family)
{
    return labelOf(fontFamilyChoices(), family, QStringLiteral("系统"));
}

QString collapseLabel(const QString& level)
{
    return labelOf(collapseChoices(), level, QStringLiteral("中"));
}

int opacityPercent(double opacity)
{
    // trunc cuts toward zero: 0.925 * 100 is about 92.5 and gives 92, and 0.999 gives 99, not 100.
    return int(std::trunc(opacity * 100));
}

} // namespace CaptionWindowRules
