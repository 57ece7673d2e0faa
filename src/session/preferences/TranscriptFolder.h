#pragma once
// The records folder: the "transcriptDir" setting when it names an absolute
// folder ("~" and "~/..." expand to the home folder), otherwise "Vantorel" in
// the user's Documents folder.
#include <QString>

class SettingsStore;

namespace TranscriptFolder {
QString defaultPath();
// Where a record goes when neither the chosen nor the default folder can be
// written: "vantorel/unsaved" in $XDG_DATA_HOME (~/.local/share when unset).
QString unsavedPath();
// The folder `setting` names, or defaultPath() for an empty, relative or non-string value.
QString resolve(const QString& setting);
// Reads "transcriptDir" from the store. Any thread.
QString path(const SettingsStore& store);
} // namespace TranscriptFolder
