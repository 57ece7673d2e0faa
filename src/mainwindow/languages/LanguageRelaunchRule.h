#pragma once
// When a change of the UI language asks for a restart, and which form the
// restart prompt takes. Pure rules, no widgets.
//
// Texts the toolkit itself draws (file dialogs, standard buttons) follow the
// language the process started in, so a change to another supported family
// needs a new process; a change back to the running family needs none.
#include <QString>

// Whether choosing `newCode` asks for a restart: `newCode` is a supported UI
// language whose family differs from `processLanguage` (the family this
// process runs in).
bool relaunchPromptWanted(const QString& newCode, const QString& processLanguage);

enum class RelaunchPromptForm {
    runningOnly,   // says the change waits for the next start; "好" only
    offerRelaunch, // offers "立即重新启动" and "稍后"
};

// A restart is offered only when neither captions are live (running or
// starting) nor the last session's final transcript or summary is still being
// produced: quitting would otherwise stop captions or linger for that work
// while the new instance starts.
RelaunchPromptForm relaunchPromptForm(bool captionsLive, bool finalWorkPending);
