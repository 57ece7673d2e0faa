#pragma once
// The session flags the tray item reads, and the rules that turn them into the
// tray status, its text and the tooltip. Free of widgets so they are tested by tables.
#include "shell/CaptionMenuStatus.h"

#include <QString>

class CaptionState;

struct MenuStatusFlags {
    bool running = false;
    bool starting = false;
    bool paused = false;
    bool translationPaused = false;
    bool resuming = false;
    bool switchingMeetingLanguage = false;
    bool audioStalled = false;
    bool silentTooLong = false;

    static MenuStatusFlags of(const CaptionState& state);

    // First matching rule: starting/resuming/switching, not running, paused,
    // translation paused, running.
    CaptionMenuStatus status() const;
    // The status text in the current UI language (main thread).
    QString label() const;
    // "Vantorel 字幕 · <label>".
    QString toolTip() const;
};
