#pragma once
// The plain "字幕运行中" on the status line, and the warnings it must not wipe
// before they could be read.
//
// Several steps put the status line back to "字幕运行中": a started session, a
// completed translation, an engine restart, a resume, a language switch. A
// warning set through warn() is left in place by them until it has been shown
// for warningSeconds of the session's clock; any other status (a later
// warning, a stop) replaces it at once, as always. A warning is not taken away
// when its time is up: the next step that shows the running status does that.
//
// Main thread only.
#include <QString>

class CaptionState;

class RunningStatus {
public:
    static constexpr double warningSeconds = 5.0;

    // A warning on the status line and when it was shown (clock uptime, s).
    struct Warning {
        QString text;
        double shownAt = 0;
    };

    // Whether the running status may replace `shown` at `now`, given the last
    // warning set (an empty text: none).
    static bool mayReplace(const QString& shown, const Warning& warning, double now);

    // Shows `text` as a warning that stays for at least warningSeconds.
    static void warn(CaptionState& state, const QString& text);
    // Shows "字幕运行中", unless a warning has not been shown long enough.
    static void show(CaptionState& state);
};
