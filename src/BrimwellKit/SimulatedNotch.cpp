/*
 * parse checks the text, fromEnvironment reads the variable and warns about a malformed one.
 * applyTo writes the auxiliary areas and top inset into one screen and lowers that screen's
 * visible top by the strip.
 */
#include "BrimwellKit/SimulatedNotch.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>

std::optional<SimulatedNotch> SimulatedNotch::parse(const QString& value)
{
    // Up to five digits of width and four of height and strip, after trimming: "200x32+24" gives
    // 200, 32 and 24, and "200x32" gives a strip of 32.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})x(\\d{1,4})(?:\\+(\\d{1,4}))?$"));
    const auto match = pattern.match(value.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    SimulatedNotch notch;
    notch.width = match.captured(1).toDouble();
    notch.height = match.captured(2).toDouble();
    notch.stripHeight = match.captured(3).isEmpty() ? notch.height : match.captured(3).toDouble();
    // A zero width or height is rejected; a zero strip is kept.
    if (notch.width <= 0 || notch.height <= 0)
        return std::nullopt;
    return notch;
}

std::optional<SimulatedNotch> SimulatedNotch::fromEnvironment()
{
    static const char* const name = "VANTOREL_SIMULATED_NOTCH";
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        return std::nullopt;
    auto notch = parse(value);
    // Static, so only one warning is printed for the whole process, however many different
    // malformed values are read.
    static bool warned = false;
    if (!notch && !warned) {
        warned = true;
        qWarning("%s=\"%s\" is not WxH or WxH+M; ignored", name, qPrintable(value));
    }
    return notch;
}

void SimulatedNotch::applyTo(QList<ScreenInfo>& screens) const
{
    if (screens.isEmpty())
        return;
    auto target = std::find_if(screens.begin(), screens.end(), [](const ScreenInfo& s) { return s.builtIn; });
    if (target == screens.end())
        target = screens.begin();
    ScreenInfo& s = *target;
    const QRectF f = s.frame;
    // Clamped so the sides cannot go negative: width 200 on a 1920-wide frame leaves 860 on each
    // side, and 2000 leaves 0.
    const double housing = std::min(width, f.width());
    const double side = (f.width() - housing) / 2.0;
    s.auxiliaryTopLeftArea = QRectF(f.x(), f.bottom() - height, side, height);
    s.auxiliaryTopRightArea = QRectF(f.right() - side, f.bottom() - height, side, height);
    s.topInset = height;
    // QRectF::bottom() is the top edge in bottom-left coordinates.
    const double visibleTop = std::min(s.visibleFrame.bottom(), f.bottom() - stripHeight);
    // The visible top drops to at most the frame's top less the strip, and the max keeps it from
    // falling below the visible frame's bottom.
    s.visibleFrame.setBottom(std::max(s.visibleFrame.top(), visibleTop));
}
