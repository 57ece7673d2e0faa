#pragma once
// Loads the stored preferences into the session object at start (with the
// first-launch repair of the UI and target languages) and runs the write-back
// handlers of the general preferences: model, UI language, glossary, transport,
// chunk length, summaries, account and session token.
#include <QString>

class CaptionState;
struct CaptionPreferences;

class SessionPreferences {
public:
    explicit SessionPreferences(CaptionState& state);

    // Sets every stored property from the settings without running handlers.
    void load();
    // A missing UI language becomes the system's, and with it, when no target
    // language is stored, the target language. Runs with handlers on.
    void repairFirstLaunch();

    void addGlossaryTerm(const QString& term);

    void modelAssigned();
    void uiLanguageAssigned();
    void glossaryAssigned();
    void useProxyAssigned();
    void proxyURLAssigned();
    void chunkLengthAssigned();
    void summaryConsentAssigned();
    void meetingSummariesEnabledAssigned();
    void summaryAliasesTextAssigned();
    void sessionTokenAssigned();
    void accountEmailAssigned();
    void localForVideoAssigned();

    // The merged glossary of the user's terms and the session's meeting.
    void refreshEffectiveGlossary();

private:
    void persistUiLanguage(const QString& code);

    CaptionState& m_state;
};
