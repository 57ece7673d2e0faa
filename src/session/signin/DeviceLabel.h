#pragma once
// How this installation names itself in the account's device list:
// "Linux-" and the first 8 characters of the installation identifier.
#include <QString>

class SettingsStore;

namespace DeviceLabel {

// The setting "installID" when it holds a non-empty text; otherwise a new
// random UUID (36 characters, upper-case, with hyphens), stored there first.
// It is never rotated.
QString installID(SettingsStore& settings);

// "Linux-" followed by the first 8 characters of installID().
QString forInstallation(SettingsStore& settings);

} // namespace DeviceLabel
