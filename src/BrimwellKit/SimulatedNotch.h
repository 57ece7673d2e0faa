#pragma once
// A camera housing made up for a Linux screen (which never has one), for tests
// and demonstrations: VANTOREL_SIMULATED_NOTCH="WxH" or "WxH+M" gives one screen
// a housing W wide and H high, with a top strip of M (default H).
#include "BrimwellKit/ScreenInfo.h"

#include <QList>
#include <QString>

#include <optional>

struct SimulatedNotch {
    double width = 0;
    double height = 0;
    double stripHeight = 0;

    // The value's housing; none for an empty or malformed value.
    static std::optional<SimulatedNotch> parse(const QString& value);
    // From the environment; a malformed value is ignored with one warning.
    static std::optional<SimulatedNotch> fromEnvironment();

    // Gives the first built-in screen, else the first screen, this housing.
    void applyTo(QList<ScreenInfo>& screens) const;
};
