/*
 * Builds a caption font from a family choice and decides from a set of flags whether the island
 * expands. The search for a rounded family runs only once per process.
 */
#include "session/preferences/CaptionAppearance.h"

#include <QFontDatabase>
#include <QStringList>

namespace CaptionAppearance {

QString roundedFamily()
{
    // Searched on the first call and cached, so a font installed later is not seen until the
    // process restarts.
    static const QString family = [] {
        for (const QString& name : QFontDatabase::families()) {
            // A case-insensitive substring match: the first family in the database's order whose
            // name contains it wins.
            if (name.contains(QLatin1String("Rounded"), Qt::CaseInsensitive))
                return name;
        }
        return QString();
    }();
    return family;
}

QFont captionFont(const QString& family, double pointSize, QFont::Weight weight)
{
    // The general system font is the base, so an unrecognised family keeps the default; mono
    // replaces the whole font with the fixed one.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (family == QLatin1String("mono")) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    } else if (family == QLatin1String("serif")) {
        font.setStyleHint(QFont::Serif);
        font.setFamilies({QStringLiteral("serif")});
    } else if (family == QLatin1String("rounded")) {
        if (const QString rounded = roundedFamily(); !rounded.isEmpty())
            font.setFamilies({rounded});
    }
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

bool hasIslandContent(const IslandInputs& in)
{
    return in.hasBanner || in.paused || in.hasVisibleChunks || in.hasPendingText;
}

bool wantsIslandExpanded(const IslandInputs& in)
{
    if (in.settingsOpen)
        return true;
    if (!hasIslandContent(in))
        return false;
    // Reached only when there is content. Example: visible chunks while dormant give false; the
    // same with a pause gives true.
    return in.hasBanner || in.paused || !in.dormant;
}

} // namespace CaptionAppearance
