#pragma once
// What the hotkey recorder does with one key press: the decision only, free of
// widgets. A combination needs Ctrl, Alt or Super (Shift only beside them: a
// Shift+letter hotkey would swallow every capital letter typed anywhere).
#include <Qt>
#include <QString>

namespace HotkeyRecorderRules {

enum class Outcome {
    passOn,      // not for the recorder: the key goes where it was going
    cancel,      // Escape: stop recording, swallow it
    refuse,      // swallow it, show `warning`, go on recording
    store,       // store `keyCode` and `modifiers`, stop, swallow it
};

struct Decision {
    Outcome outcome = Outcome::passOn;
    QString warning;     // a source text (looked up by the caller)
    quint32 keyCode = 0; // stored key code (HotkeyKeys)
    quint32 modifiers = 0; // stored modifier bits
};

// `key` and `modifiers` as a QKeyEvent gives them. Modifier keys pressed
// alone (Control, Shift, Alt, Super, AltGr, Caps Lock) pass on, since Qt
// reports them as presses of their own.
Decision decide(int key, Qt::KeyboardModifiers modifiers);

// The hint beside the recorder (a source text).
QString hint(bool recording);

} // namespace HotkeyRecorderRules
