#pragma once
// What the settings page keeps of its own, fresh on every visit: the typed
// e-mail address and code, whether the e-mail form is open, and the counter the
// hotkey section raises after each hotkey change.
#include <QString>

struct SettingsViewState {
    QString email;
    QString code;
    bool showEmailSignIn = false;
    int hotkeyTick = 0;
};
