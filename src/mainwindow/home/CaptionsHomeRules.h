#pragma once
// What the captions home page derives from the session on every change: the
// meeting-language choices, the texts of the caption preview, the row text of
// a meeting language and the hotkey line. Pure; main thread (texts are looked up).
#include "session/records/CaptionChunk.h"
#include "shell/HotkeySettings.h"
#include "surfaces/rules/CaptionPreviewText.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class CaptionState;

namespace CaptionsHomeRules {

// The fixed source line of every example.
QString exampleSource();

// The meeting-language choices: the meeting locales in order, then each
// supported one not listed yet (exact comparison), and the current locale in
// front when it is missing.
QStringList homeLocales(const QStringList& meetingLocales, const QStringList& allLocales, const QString& localeID);

// The live preview of the newest visible chunks: markers dropped, repeated
// acknowledgements collapsed to their word, a streaming translation ending in
// " …", then the text not cut yet.
CaptionPreviewText livePreview(const QList<CaptionChunk>& visibleChunks, const QString& pendingSource,
                               const QString& pendingTranslation, bool translationPaused);

// Neither running nor starting: the card shows the example.
bool previewIsIdle(const CaptionState& state);

struct PreviewLines {
    QString source;
    QString translation;
};
// The example in the target language while idle, else the live preview.
PreviewLines previewLines(const CaptionState& state);

// localeName() of the identifier, with " · 需下载" when its model (by model key)
// is not installed.
QString meetingLanguageRow(const QString& identifier, const QSet<QString>& installedModelKeys);

// "快捷键 %@" with the hotkey in force (GlobalHotkey::inForceDisplay()); where
// there is none (a Wayland session without a bound shortcut), how to bind
// `vantorel --toggle` in the desktop's settings.
QString hotkeyHint(const QString& inForce);

} // namespace CaptionsHomeRules
