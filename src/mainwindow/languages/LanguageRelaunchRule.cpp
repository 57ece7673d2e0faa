/*
 * The two pure decisions behind the restart prompt: whether a new UI language needs a new process,
 * and which form the session state allows.
 */
#include "mainwindow/languages/LanguageRelaunchRule.h"

#include "session/AppLanguagePreference.h"

bool relaunchPromptWanted(const QString& newCode, const QString& processLanguage)
{
    // An unsupported code never asks for a restart. A supported code is compared by its family, so
    // a code of the family the process already runs in asks for none.
    return AppLanguagePreference::supported().contains(newCode)
        && AppLanguagePreference::family(newCode) != processLanguage;
}

RelaunchPromptForm relaunchPromptForm(bool captionsLive, bool finalWorkPending)
{
    return captionsLive || finalWorkPending ? RelaunchPromptForm::runningOnly : RelaunchPromptForm::offerRelaunch;
}
