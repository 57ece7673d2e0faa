// The setters of the session object's properties: each notifies only on a
// change; a stored preference's handler runs after every assignment.
#include "platform/SettingsStore.h"
#include "session/AppearanceSettings.h"
#include "session/CaptionState.h"
#include "session/MeetingLanguages.h"
#include "session/preferences/CaptionPreferences.h"
#include "session/SessionPreferences.h"

// Each setter hands its member, the new value and the member's notify signal to assign;
// setSessionToken reads the bool that assign returns as changed.
void CaptionState::setRunning(const bool& value)
{
    assign(m_running, value, &CaptionState::runningChanged);
}

void CaptionState::setStarting(const bool& value)
{
    assign(m_starting, value, &CaptionState::startingChanged);
}

void CaptionState::setPaused(const bool& value)
{
    // Pause state, its reason and its times are separate properties, each notifying on its own, so
    // a listener can see one already updated and another not yet.
    assign(m_paused, value, &CaptionState::pausedChanged);
}

void CaptionState::setResuming(const bool& value)
{
    assign(m_resuming, value, &CaptionState::resumingChanged);
}

void CaptionState::setSwitchingMeetingLanguage(const bool& value)
{
    assign(m_switchingMeetingLanguage, value, &CaptionState::switchingMeetingLanguageChanged);
}

void CaptionState::setDrainingTranscription(const bool& value)
{
    assign(m_drainingTranscription, value, &CaptionState::drainingTranscriptionChanged);
}

void CaptionState::setPausedSince(const std::optional<QDateTime>& value)
{
    // Two empty optionals compare equal, so clearing an already empty time does not notify, while
    // setting one that was empty does.
    assign(m_pausedSince, value, &CaptionState::pausedSinceChanged);
}

void CaptionState::setSessionStartedAt(const std::optional<QDateTime>& value)
{
    assign(m_sessionStartedAt, value, &CaptionState::sessionStartedAtChanged);
}

void CaptionState::setTranslationPaused(const bool& value)
{
    assign(m_translationPaused, value, &CaptionState::translationPausedChanged);
}

void CaptionState::setPauseReason(const std::optional<CaptionState::PauseReason>& value)
{
    assign(m_pauseReason, value, &CaptionState::pauseReasonChanged);
}

void CaptionState::setPausedAt(const std::optional<QDateTime>& value)
{
    assign(m_pausedAt, value, &CaptionState::pausedAtChanged);
}

void CaptionState::setErrorBanner(const std::optional<CaptionBanner>& value)
{
    // Clearing the banner with an empty optional notifies only if one was set.
    assign(m_errorBanner, value, &CaptionState::errorBannerChanged);
}

void CaptionState::setLoginHint(const QString& value)
{
    assign(m_loginHint, value, &CaptionState::loginHintChanged);
}

void CaptionState::setChunks(const QList<CaptionChunk>& value)
{
    // Replaces the whole list; appendChunk, updateChunk and removeChunks edit it in place and emit
    // chunksChanged themselves instead of coming through here.
    assign(m_chunks, value, &CaptionState::chunksChanged);
}

void CaptionState::setCommittedEn(const QString& value)
{
    assign(m_committedEn, value, &CaptionState::committedEnChanged);
}

void CaptionState::setVolatileEn(const QString& value)
{
    assign(m_volatileEn, value, &CaptionState::volatileEnChanged);
}

void CaptionState::setDoneChars(const int& value)
{
    assign(m_doneChars, value, &CaptionState::doneCharsChanged);
}

void CaptionState::setPendingDraft(const QString& value)
{
    assign(m_pendingDraft, value, &CaptionState::pendingDraftChanged);
}

void CaptionState::setInflight(const int& value)
{
    assign(m_inflight, value, &CaptionState::inflightChanged);
}

void CaptionState::setActiveTranslationAttempts(const QHash<QUuid, QUuid>& value)
{
    // QHash equality ignores iteration order, so the same attempt ids rebuilt in another order
    // count as no change.
    assign(m_activeTranslationAttempts, value, &CaptionState::activeTranslationAttemptsChanged);
}

void CaptionState::setRateLimitedUntil(const std::optional<QDateTime>& value)
{
    assign(m_rateLimitedUntil, value, &CaptionState::rateLimitedUntilChanged);
}

void CaptionState::setMeetingLanguageTimeline(const MeetingLanguageTimeline& value)
{
    // The timeline is compared as a whole with its own equality, so any difference inside it
    // notifies once.
    assign(m_meetingLanguageTimeline, value, &CaptionState::meetingLanguageTimelineChanged);
}

void CaptionState::setLastDraftReq(const std::optional<DraftRequest>& value)
{
    assign(m_lastDraftReq, value, &CaptionState::lastDraftReqChanged);
}

void CaptionState::setLastDraftMs(const std::optional<int>& value)
{
    // 0 and an empty optional differ, so setting a zero duration after none notifies.
    assign(m_lastDraftMs, value, &CaptionState::lastDraftMsChanged);
}

void CaptionState::setLastFinalMs(const std::optional<int>& value)
{
    assign(m_lastFinalMs, value, &CaptionState::lastFinalMsChanged);
}

void CaptionState::setAudioLevel(const double& value)
{
    // The level is compared as an exact double, so any difference at all, however small, is a
    // change.
    assign(m_audioLevel, value, &CaptionState::audioLevelChanged);
}

void CaptionState::setSilentTooLong(const bool& value)
{
    assign(m_silentTooLong, value, &CaptionState::silentTooLongChanged);
}

void CaptionState::setAudioStalled(const bool& value)
{
    assign(m_audioStalled, value, &CaptionState::audioStalledChanged);
}

void CaptionState::setPollTick(const int& value)
{
    assign(m_pollTick, value, &CaptionState::pollTickChanged);
}

void CaptionState::setTranscriptPath(const QString& value)
{
    assign(m_transcriptPath, value, &CaptionState::transcriptPathChanged);
}

void CaptionState::setLastSaveAt(const std::optional<QDateTime>& value)
{
    assign(m_lastSaveAt, value, &CaptionState::lastSaveAtChanged);
}

void CaptionState::setTranscriptDiskRevision(const int& value)
{
    assign(m_transcriptDiskRevision, value, &CaptionState::transcriptDiskRevisionChanged);
}

void CaptionState::setSummaryDiskRevision(const int& value)
{
    assign(m_summaryDiskRevision, value, &CaptionState::summaryDiskRevisionChanged);
}

void CaptionState::setMeetingSummaryRecordID(const std::optional<QString>& value)
{
    assign(m_meetingSummaryRecordID, value, &CaptionState::meetingSummaryRecordIDChanged);
}

void CaptionState::setMeetingSummarySessionBegan(const bool& value)
{
    assign(m_meetingSummarySessionBegan, value, &CaptionState::meetingSummarySessionBeganChanged);
}

void CaptionState::setLastMeetingSummaryEvaluationAt(const std::optional<QDateTime>& value)
{
    assign(m_lastMeetingSummaryEvaluationAt, value, &CaptionState::lastMeetingSummaryEvaluationAtChanged);
}

void CaptionState::setBusySummaryRecordIDs(const QSet<QString>& value)
{
    // QSet comparison is by members, so the same record ids added in any order are no change.
    assign(m_busySummaryRecordIDs, value, &CaptionState::busySummaryRecordIDsChanged);
}

void CaptionState::setMeetingSummarySnapshot(const std::optional<MeetingSummaryCoordinatorSnapshot>& value)
{
    // An optional snapshot: clearing it notifies only if one was held.
    assign(m_meetingSummarySnapshot, value, &CaptionState::meetingSummarySnapshotChanged);
}

void CaptionState::setSessionToken(const QString& value)
{
    // Only a real change starts a new sign-in generation: re-assigning the
    // same token (a late 401 after an expiry) must not make a sign-in request
    // under way stale.
    const bool changed = assign(m_sessionToken, value, &CaptionState::sessionTokenChanged);
    // Both checks are needed: with handlers off, even a new token leaves the sign-in generation
    // where it is.
    if (changed && m_handlersOn)
        m_runtime.authGeneration.advance();
    // Runs on every assignment while handlers are on, also when the token is the same.
    if (m_handlersOn)
        m_preferences->sessionTokenAssigned();
}

void CaptionState::setAccountEmail(const QString& value)
{
    assign(m_accountEmail, value, &CaptionState::accountEmailChanged);
    // The preference handler runs whether or not the address changed; only the notify signal
    // depends on a change.
    if (m_handlersOn)
        m_preferences->accountEmailAssigned();
}

void CaptionState::setActivating(const bool& value)
{
    assign(m_activating, value, &CaptionState::activatingChanged);
}

void CaptionState::setActivationError(const QString& value)
{
    assign(m_activationError, value, &CaptionState::activationErrorChanged);
}

void CaptionState::setCodeSent(const bool& value)
{
    assign(m_codeSent, value, &CaptionState::codeSentChanged);
}

void CaptionState::setPendingWebState(const std::optional<QString>& value)
{
    // An empty string held in the optional differs from no value at all.
    assign(m_pendingWebState, value, &CaptionState::pendingWebStateChanged);
}

void CaptionState::setServerProviders(const SignInProviders& value)
{
    assign(m_serverProviders, value, &CaptionState::serverProvidersChanged);
}

void CaptionState::setCaptionMode(const CaptionMode& value)
{
    assign(m_captionMode, value, &CaptionState::captionModeChanged);
    // Every assignment, also of the same mode, places the surface (forced).
    if (m_handlersOn)
        applyPlacement(true, false);
}

void CaptionState::setEffectiveMode(const EffectiveMode& value)
{
    // Unlike captionMode, the effective mode triggers no placement and no handler here.
    assign(m_effectiveMode, value, &CaptionState::effectiveModeChanged);
}

void CaptionState::setIslandExpanded(const bool& value)
{
    assign(m_islandExpanded, value, &CaptionState::islandExpandedChanged);
}

void CaptionState::setIslandDormant(const bool& value)
{
    assign(m_islandDormant, value, &CaptionState::islandDormantChanged);
}

void CaptionState::setMainSection(const MainSection& value)
{
    assign(m_mainSection, value, &CaptionState::mainSectionChanged);
}

void CaptionState::setModelProgress(const QMap<QString, double>& value)
{
    assign(m_modelProgress, value, &CaptionState::modelProgressChanged);
}

void CaptionState::setInstalledModelLocales(const QSet<QString>& value)
{
    assign(m_installedModelLocales, value, &CaptionState::installedModelLocalesChanged);
}

void CaptionState::setLastPrewarm(const std::optional<QDateTime>& value)
{
    assign(m_lastPrewarm, value, &CaptionState::lastPrewarmChanged);
}

void CaptionState::setExtensionLastHello(const std::optional<QDateTime>& value)
{
    assign(m_extensionLastHello, value, &CaptionState::extensionLastHelloChanged);
}

void CaptionState::setExtensionVersion(const QString& value)
{
    assign(m_extensionVersion, value, &CaptionState::extensionVersionChanged);
}

void CaptionState::setCaptionsToExtension(const bool& value)
{
    // Plain session state: no handler, only the notify from assign.
    assign(m_captionsToExtension, value, &CaptionState::captionsToExtensionChanged);
}

void CaptionState::setCompactCaptions(const bool& value)
{
    assign(m_compactCaptions, value, &CaptionState::compactCaptionsChanged);
    // Appearance items hand off to m_appearance, while chunk length, model, glossary, account,
    // sign-in, summary and proxy items go to m_preferences and the locale, meeting-locale,
    // model-download and target-language items to m_languages; each handler runs only while
    // m_handlersOn is set.
    if (m_handlersOn)
        m_appearance->compactCaptionsAssigned();
}

void CaptionState::setCaptionDisplay(const QString& value)
{
    assign(m_captionDisplay, value, &CaptionState::captionDisplayChanged);
    if (m_handlersOn)
        m_appearance->captionDisplayAssigned();
}

void CaptionState::setCaptionWidthLevel(const QString& value)
{
    assign(m_captionWidthLevel, value, &CaptionState::captionWidthLevelChanged);
    if (m_handlersOn)
        m_appearance->captionWidthLevelAssigned();
}

void CaptionState::setCaptionClickThrough(const bool& value)
{
    assign(m_captionClickThrough, value, &CaptionState::captionClickThroughChanged);
    if (m_handlersOn)
        m_appearance->captionClickThroughAssigned();
}

void CaptionState::setCaptionsVisibleInScreenShare(const bool& value)
{
    assign(m_captionsVisibleInScreenShare, value, &CaptionState::captionsVisibleInScreenShareChanged);
    if (m_handlersOn)
        m_appearance->captionsVisibleInScreenShareAssigned();
}

void CaptionState::setChunkLength(const QString& value)
{
    assign(m_chunkLength, value, &CaptionState::chunkLengthChanged);
    if (m_handlersOn)
        m_preferences->chunkLengthAssigned();
}

void CaptionState::setCaptionFontLevel(const QString& value)
{
    assign(m_captionFontLevel, value, &CaptionState::captionFontLevelChanged);
    if (m_handlersOn)
        m_appearance->captionFontLevelAssigned();
}

void CaptionState::setCaptionFontFamily(const QString& value)
{
    assign(m_captionFontFamily, value, &CaptionState::captionFontFamilyChanged);
    if (m_handlersOn)
        m_appearance->captionFontFamilyAssigned();
}

void CaptionState::setIslandHeightLevel(const QString& value)
{
    assign(m_islandHeightLevel, value, &CaptionState::islandHeightLevelChanged);
    if (m_handlersOn)
        m_appearance->islandHeightLevelAssigned();
}

void CaptionState::setIslandCollapseLevel(const QString& value)
{
    assign(m_islandCollapseLevel, value, &CaptionState::islandCollapseLevelChanged);
    if (m_handlersOn)
        m_appearance->islandCollapseLevelAssigned();
}

void CaptionState::setModel(const QString& value)
{
    assign(m_model, value, &CaptionState::modelChanged);
    if (m_handlersOn)
        m_preferences->modelAssigned();
}

void CaptionState::setLocaleID(const QString& value)
{
    assign(m_localeID, value, &CaptionState::localeIDChanged);
    if (m_handlersOn)
        m_languages->localeIDAssigned();
}

void CaptionState::setUiLanguage(const QString& value)
{
    // The handler (which switches the text tables) runs before the change is
    // announced, so whoever redraws on it looks its texts up in the new language.
    const bool changed = m_uiLanguage != value;
    // The difference is taken before storing, since after this line the old language can no longer
    // be compared; assign is not used because it would notify before the handler runs.
    m_uiLanguage = value;
    if (m_handlersOn)
        m_preferences->uiLanguageAssigned();
    // An unchanged value still reaches the handler above but emits no uiLanguageChanged.
    if (changed)
        Q_EMIT uiLanguageChanged();
}

void CaptionState::setMeetingLocales(const QStringList& value)
{
    assign(m_meetingLocales, value, &CaptionState::meetingLocalesChanged);
    // QStringList equality is order-sensitive, so the same locales in another order count as a
    // change.
    if (m_handlersOn)
        m_languages->meetingLocalesAssigned();
}

void CaptionState::setAutoDownloadModels(const bool& value)
{
    assign(m_autoDownloadModels, value, &CaptionState::autoDownloadModelsChanged);
    if (m_handlersOn)
        m_languages->autoDownloadModelsAssigned();
}

void CaptionState::setGlossary(const QString& value)
{
    // The limit counts UTF-16 units, as QString::size does; a value within it goes straight to
    // assign.
    if (value.size() > SettingsStore::maxStringUnits) {
        // Cut as a stored one is on load: far beyond what translation uses.
        qWarning("glossary: %lld characters; cut to the first %lld", qlonglong(value.size()),
                 qlonglong(SettingsStore::maxStringUnits));
        // The cut text re-enters this setter, so the size test runs again, and storing, notifying
        // and the handler happen for the cut text, never for the oversized one.
        setGlossary(SettingsStore::cutAtCharacter(value, SettingsStore::maxStringUnits));
        // Without this return the oversized value would be stored over the cut one just set.
        return;
    }
    assign(m_glossary, value, &CaptionState::glossaryChanged);
    // The handler runs once per call that reaches assign, after the value is stored.
    if (m_handlersOn)
        m_preferences->glossaryAssigned();
}

void CaptionState::setTargetLang(const QString& value)
{
    // Cleaned as a stored one is on load: it goes into the record's header
    // and into every translation request. Nothing left is an empty target,
    // as an empty value is.
    const QString clean = CaptionPreferences::cleanTargetLanguage(value).value_or(QString());
    // The warning fires whenever the kept text differs from the input; qPrintable converts the
    // kept text to the 8-bit form the %s format reads, and the sizes are widened to qlonglong to
    // match %lld.
    if (clean != value)
        qWarning("target language: %lld UTF-16 units with control characters or past %lld characters; kept \"%s\"",
                 qlonglong(value.size()), qlonglong(CaptionPreferences::maxTargetLanguageCharacters),
                 qPrintable(clean));
    // The cleaned text, not the input, is compared and stored, so a dirty value that cleans to the
    // stored target notifies nothing.
    assign(m_targetLang, clean, &CaptionState::targetLangChanged);
    // The language handler runs after the cleaned text is stored.
    if (m_handlersOn)
        m_languages->targetLangAssigned();
}

void CaptionState::setSummaryConsent(const MeetingSummaryConsent& value)
{
    // Consent is compared with MeetingSummaryConsent's own equality; the handler runs on every
    // assignment, changed or not.
    assign(m_summaryConsent, value, &CaptionState::summaryConsentChanged);
    if (m_handlersOn)
        m_preferences->summaryConsentAssigned();
}

void CaptionState::setMeetingSummariesEnabled(const bool& value)
{
    // Consent and this switch are separate stored preferences with separate handlers.
    assign(m_meetingSummariesEnabled, value, &CaptionState::meetingSummariesEnabledChanged);
    if (m_handlersOn)
        m_preferences->meetingSummariesEnabledAssigned();
}

void CaptionState::setSummaryAliasesText(const QString& value)
{
    assign(m_summaryAliasesText, value, &CaptionState::summaryAliasesTextChanged);
    if (m_handlersOn)
        m_preferences->summaryAliasesTextAssigned();
}

void CaptionState::setUseProxy(const bool& value)
{
    // useProxy and proxyURL each call their own handler, so setting both runs two handlers, one
    // after each store; at the first handler's run m_proxyURL still holds the old address.
    assign(m_useProxy, value, &CaptionState::useProxyChanged);
    if (m_handlersOn)
        m_preferences->useProxyAssigned();
}

void CaptionState::setProxyURL(const QString& value)
{
    assign(m_proxyURL, value, &CaptionState::proxyURLChanged);
    if (m_handlersOn)
        m_preferences->proxyURLAssigned();
}

void CaptionState::setLocalForVideo(const bool& value)
{
    // As with the other stored preferences, the handler runs after assign even when the flag is
    // unchanged.
    assign(m_localForVideo, value, &CaptionState::localForVideoChanged);
    if (m_handlersOn)
        m_preferences->localForVideoAssigned();
}
