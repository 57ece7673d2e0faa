#pragma once
// The records folder: the "transcriptDir" setting when it names an absolute
// folder ("~" and "~/..." expand to the home folder), otherwise "Vantorel" in
// the user's Documents folder.
#include <QString>

class SettingsStore;

namespace TranscriptFolder {
QString defaultPath();
// The folder `setting` names, or defaultPath() for an empty, relative or non-string value.
QString resolve(const QString& setting);
// Reads "transcriptDir" from the store. Any thread.
QString path(const SettingsStore& store);
} // namespace TranscriptFolder
