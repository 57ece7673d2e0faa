#pragma once
// The one caption session object: the observable state every session view, the
// shell and the surfaces read, and the session's public operations.
//
// Each field is a Qt property with a NOTIFY signal. Assigning an equal value
// notifies nobody; a stored preference's change handler (write-back and side
// effects) still runs after every assignment, also of an equal value, except
// while the constructor loads. The behaviour of each concern lives in its own
// collaborator (SessionPreferences, AppearanceSettings, MeetingLanguages, ...),
// which reaches the pipeline through the ports in session/ports/.
//
// Main thread only.
#include "calendar/CalendarProviding.h"
#include "foundation/MainSection.h"
#include "pipeline/text/PendingTextClock.h"
#include "pipeline/text/TranslationSourceLedger.h"
#include "pipeline/translation/TranslationRetryQueue.h"
#include "pipeline/translation/exchange/TranslateFailure.h"
#include "pipeline/speech/ModelStateSink.h"
#include "session/records/CaptionBanner.h"
#include "session/records/CaptionChunk.h"
#include "session/records/CaptionMode.h"
#include "session/records/DraftRequest.h"
#include "session/records/MeetingLanguageTimeline.h"
#include "session/records/MeetingSessionContext.h"
#include "session/SessionRuntime.h"
#include "session/records/SignInProviders.h"
#include "summaries/coordinator/MeetingSummaryCoordinatorSnapshot.h"
#include "summaries/model/MeetingSummaryConsent.h"
#include "summaries/model/MeetingSummaryDocument.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QUuid>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ActivityToken;
class AppearanceSettings;
class AudioMeter;
class CalendarCoordinator;
class CaptionSurfaces;
class CaptureSource;
class ChunkTranslator;
class ExtensionBridge;
class Clock;
class MeetingLanguages;
class MeetingSummaryDriving;
class SessionCore;
class SessionPreferences;
class SessionTokenStore;
class SignInFlows;
class SettingsStore;
class ShellHooks;
class SpeechModels;
class Transcriber;

// What the session object is built from. Empty members get the real ones.
struct CaptionServices {
    SettingsStore* settings = nullptr;    // the standard settings file
    SessionTokenStore* tokens = nullptr;  // the desktop keyring
    Clock* clock = nullptr;               // the system clock
    std::unique_ptr<CaptureSource> capture;
    std::unique_ptr<Transcriber> transcriber;
    std::unique_ptr<ChunkTranslator> translator;
    std::unique_ptr<SpeechModels> models;
    // The logind inhibitor held while captions run, on the system bus when empty.
    std::unique_ptr<ActivityToken> activity;
    // Where the browser extension's hello is observed; the session bus when empty.
    std::optional<QDBusConnection> extensionBus;
    // The desktop calendar provider when empty.
    CalendarProviders calendarProviders;
    std::chrono::milliseconds calendarDebounce{500};
    // Builds the meeting-summary coordinator on its first use, reporting each
    // change to `onChange`; the service's coordinator and the sidecar store when empty.
    using SummaryCoordinatorFactory = std::function<std::shared_ptr<MeetingSummaryDriving>(
        std::function<void(const MeetingSummaryCoordinatorSnapshot&)> onChange)>;
    SummaryCoordinatorFactory summaryCoordinator;

    CaptionServices();
    CaptionServices(CaptionServices&&) noexcept;
    CaptionServices& operator=(CaptionServices&&) noexcept;
    ~CaptionServices();
};

class CaptionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool starting READ starting WRITE setStarting NOTIFY startingChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool resuming READ resuming WRITE setResuming NOTIFY resumingChanged)
    Q_PROPERTY(bool switchingMeetingLanguage READ switchingMeetingLanguage WRITE setSwitchingMeetingLanguage NOTIFY switchingMeetingLanguageChanged)
    Q_PROPERTY(bool drainingTranscription READ drainingTranscription WRITE setDrainingTranscription NOTIFY drainingTranscriptionChanged)
    Q_PROPERTY(std::optional<QDateTime> pausedSince READ pausedSince WRITE setPausedSince NOTIFY pausedSinceChanged)
    Q_PROPERTY(std::optional<QDateTime> sessionStartedAt READ sessionStartedAt WRITE setSessionStartedAt NOTIFY sessionStartedAtChanged)
    Q_PROPERTY(bool translationPaused READ translationPaused WRITE setTranslationPaused NOTIFY translationPausedChanged)
    Q_PROPERTY(std::optional<CaptionState::PauseReason> pauseReason READ pauseReason WRITE setPauseReason NOTIFY pauseReasonChanged)
    Q_PROPERTY(std::optional<QDateTime> pausedAt READ pausedAt WRITE setPausedAt NOTIFY pausedAtChanged)
    Q_PROPERTY(std::optional<CaptionBanner> errorBanner READ errorBanner WRITE setErrorBanner NOTIFY errorBannerChanged)
    Q_PROPERTY(QString loginHint READ loginHint WRITE setLoginHint NOTIFY loginHintChanged)
    Q_PROPERTY(QList<CaptionChunk> chunks READ chunks WRITE setChunks NOTIFY chunksChanged)
    Q_PROPERTY(QString committedEn READ committedEn WRITE setCommittedEn NOTIFY committedEnChanged)
    Q_PROPERTY(QString volatileEn READ volatileEn WRITE setVolatileEn NOTIFY volatileEnChanged)
    Q_PROPERTY(int doneChars READ doneChars WRITE setDoneChars NOTIFY doneCharsChanged)
    Q_PROPERTY(QString pendingEn READ pendingEn WRITE setPendingEn NOTIFY pendingEnChanged)
    Q_PROPERTY(QString pendingDraft READ pendingDraft WRITE setPendingDraft NOTIFY pendingDraftChanged)
    Q_PROPERTY(int inflight READ inflight WRITE setInflight NOTIFY inflightChanged)
    Q_PROPERTY(QHash<QUuid, QUuid> activeTranslationAttempts READ activeTranslationAttempts WRITE setActiveTranslationAttempts NOTIFY activeTranslationAttemptsChanged)
    Q_PROPERTY(std::optional<QDateTime> rateLimitedUntil READ rateLimitedUntil WRITE setRateLimitedUntil NOTIFY rateLimitedUntilChanged)
    Q_PROPERTY(MeetingLanguageTimeline meetingLanguageTimeline READ meetingLanguageTimeline WRITE setMeetingLanguageTimeline NOTIFY meetingLanguageTimelineChanged)
    Q_PROPERTY(std::optional<DraftRequest> lastDraftReq READ lastDraftReq WRITE setLastDraftReq NOTIFY lastDraftReqChanged)
    Q_PROPERTY(std::optional<int> lastDraftMs READ lastDraftMs WRITE setLastDraftMs NOTIFY lastDraftMsChanged)
    Q_PROPERTY(std::optional<int> lastFinalMs READ lastFinalMs WRITE setLastFinalMs NOTIFY lastFinalMsChanged)
    Q_PROPERTY(double audioLevel READ audioLevel WRITE setAudioLevel NOTIFY audioLevelChanged)
    Q_PROPERTY(bool silentTooLong READ silentTooLong WRITE setSilentTooLong NOTIFY silentTooLongChanged)
    Q_PROPERTY(bool audioStalled READ audioStalled WRITE setAudioStalled NOTIFY audioStalledChanged)
    Q_PROPERTY(int pollTick READ pollTick WRITE setPollTick NOTIFY pollTickChanged)
    Q_PROPERTY(QString transcriptPath READ transcriptPath WRITE setTranscriptPath NOTIFY transcriptPathChanged)
    Q_PROPERTY(std::optional<QDateTime> lastSaveAt READ lastSaveAt WRITE setLastSaveAt NOTIFY lastSaveAtChanged)
    Q_PROPERTY(int transcriptDiskRevision READ transcriptDiskRevision WRITE setTranscriptDiskRevision NOTIFY transcriptDiskRevisionChanged)
    Q_PROPERTY(int summaryDiskRevision READ summaryDiskRevision WRITE setSummaryDiskRevision NOTIFY summaryDiskRevisionChanged)
    Q_PROPERTY(std::optional<QString> meetingSummaryRecordID READ meetingSummaryRecordID WRITE setMeetingSummaryRecordID NOTIFY meetingSummaryRecordIDChanged)
    Q_PROPERTY(bool meetingSummarySessionBegan READ meetingSummarySessionBegan WRITE setMeetingSummarySessionBegan NOTIFY meetingSummarySessionBeganChanged)
    Q_PROPERTY(std::optional<QDateTime> lastMeetingSummaryEvaluationAt READ lastMeetingSummaryEvaluationAt WRITE setLastMeetingSummaryEvaluationAt NOTIFY lastMeetingSummaryEvaluationAtChanged)
    Q_PROPERTY(QSet<QString> busySummaryRecordIDs READ busySummaryRecordIDs WRITE setBusySummaryRecordIDs NOTIFY busySummaryRecordIDsChanged)
    Q_PROPERTY(std::optional<MeetingSummaryCoordinatorSnapshot> meetingSummarySnapshot READ meetingSummarySnapshot WRITE setMeetingSummarySnapshot NOTIFY meetingSummarySnapshotChanged)
    Q_PROPERTY(QString sessionToken READ sessionToken WRITE setSessionToken NOTIFY sessionTokenChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail WRITE setAccountEmail NOTIFY accountEmailChanged)
    Q_PROPERTY(bool activating READ activating WRITE setActivating NOTIFY activatingChanged)
    Q_PROPERTY(QString activationError READ activationError WRITE setActivationError NOTIFY activationErrorChanged)
    Q_PROPERTY(bool codeSent READ codeSent WRITE setCodeSent NOTIFY codeSentChanged)
    Q_PROPERTY(std::optional<QString> pendingWebState READ pendingWebState WRITE setPendingWebState NOTIFY pendingWebStateChanged)
    Q_PROPERTY(SignInProviders serverProviders READ serverProviders WRITE setServerProviders NOTIFY serverProvidersChanged)
    Q_PROPERTY(CaptionMode captionMode READ captionMode WRITE setCaptionMode NOTIFY captionModeChanged)
    Q_PROPERTY(EffectiveMode effectiveMode READ effectiveMode WRITE setEffectiveMode NOTIFY effectiveModeChanged)
    Q_PROPERTY(bool islandExpanded READ islandExpanded WRITE setIslandExpanded NOTIFY islandExpandedChanged)
    Q_PROPERTY(bool islandDormant READ islandDormant WRITE setIslandDormant NOTIFY islandDormantChanged)
    Q_PROPERTY(bool islandSettingsOpen READ islandSettingsOpen WRITE setIslandSettingsOpen NOTIFY islandSettingsOpenChanged)
    Q_PROPERTY(MainSection mainSection READ mainSection WRITE setMainSection NOTIFY mainSectionChanged)
    Q_PROPERTY(QMap<QString, double> modelProgress READ modelProgress WRITE setModelProgress NOTIFY modelProgressChanged)
    Q_PROPERTY(QSet<QString> installedModelLocales READ installedModelLocales WRITE setInstalledModelLocales NOTIFY installedModelLocalesChanged)
    Q_PROPERTY(std::optional<QDateTime> lastPrewarm READ lastPrewarm WRITE setLastPrewarm NOTIFY lastPrewarmChanged)
    Q_PROPERTY(std::optional<QDateTime> extensionLastHello READ extensionLastHello WRITE setExtensionLastHello NOTIFY extensionLastHelloChanged)
    Q_PROPERTY(QString extensionVersion READ extensionVersion WRITE setExtensionVersion NOTIFY extensionVersionChanged)
    Q_PROPERTY(bool captionsToExtension READ captionsToExtension WRITE setCaptionsToExtension NOTIFY captionsToExtensionChanged)
    Q_PROPERTY(bool compactCaptions READ compactCaptions WRITE setCompactCaptions NOTIFY compactCaptionsChanged)
    Q_PROPERTY(QString captionDisplay READ captionDisplay WRITE setCaptionDisplay NOTIFY captionDisplayChanged)
    Q_PROPERTY(QString captionWidthLevel READ captionWidthLevel WRITE setCaptionWidthLevel NOTIFY captionWidthLevelChanged)
    Q_PROPERTY(double captionOpacity READ captionOpacity WRITE setCaptionOpacity NOTIFY captionOpacityChanged)
    Q_PROPERTY(bool captionClickThrough READ captionClickThrough WRITE setCaptionClickThrough NOTIFY captionClickThroughChanged)
    Q_PROPERTY(bool captionsVisibleInScreenShare READ captionsVisibleInScreenShare WRITE setCaptionsVisibleInScreenShare NOTIFY captionsVisibleInScreenShareChanged)
    Q_PROPERTY(QString chunkLength READ chunkLength WRITE setChunkLength NOTIFY chunkLengthChanged)
    Q_PROPERTY(QString captionFontLevel READ captionFontLevel WRITE setCaptionFontLevel NOTIFY captionFontLevelChanged)
    Q_PROPERTY(QString captionSurface READ captionSurface WRITE setCaptionSurface NOTIFY captionSurfaceChanged)
    Q_PROPERTY(QString captionFontFamily READ captionFontFamily WRITE setCaptionFontFamily NOTIFY captionFontFamilyChanged)
    Q_PROPERTY(QString islandHeightLevel READ islandHeightLevel WRITE setIslandHeightLevel NOTIFY islandHeightLevelChanged)
    Q_PROPERTY(QString islandCollapseLevel READ islandCollapseLevel WRITE setIslandCollapseLevel NOTIFY islandCollapseLevelChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString localeID READ localeID WRITE setLocaleID NOTIFY localeIDChanged)
    Q_PROPERTY(QString uiLanguage READ uiLanguage WRITE setUiLanguage NOTIFY uiLanguageChanged)
    Q_PROPERTY(QStringList meetingLocales READ meetingLocales WRITE setMeetingLocales NOTIFY meetingLocalesChanged)
    Q_PROPERTY(bool autoDownloadModels READ autoDownloadModels WRITE setAutoDownloadModels NOTIFY autoDownloadModelsChanged)
    Q_PROPERTY(QString glossary READ glossary WRITE setGlossary NOTIFY glossaryChanged)
    Q_PROPERTY(QString targetLang READ targetLang WRITE setTargetLang NOTIFY targetLangChanged)
    Q_PROPERTY(MeetingSummaryConsent summaryConsent READ summaryConsent WRITE setSummaryConsent NOTIFY summaryConsentChanged)
    Q_PROPERTY(bool meetingSummariesEnabled READ meetingSummariesEnabled WRITE setMeetingSummariesEnabled NOTIFY meetingSummariesEnabledChanged)
    Q_PROPERTY(QString summaryAliasesText READ summaryAliasesText WRITE setSummaryAliasesText NOTIFY summaryAliasesTextChanged)
    Q_PROPERTY(bool useProxy READ useProxy WRITE setUseProxy NOTIFY useProxyChanged)
    Q_PROPERTY(QString proxyURL READ proxyURL WRITE setProxyURL NOTIFY proxyURLChanged)
    Q_PROPERTY(bool localForVideo READ localForVideo WRITE setLocalForVideo NOTIFY localForVideoChanged)
    Q_PROPERTY(QString status READ status WRITE setStatus NOTIFY statusChanged)
    Q_PROPERTY(bool wantsIslandExpanded READ wantsIslandExpanded NOTIFY wantsIslandExpandedChanged)

public:
    // Why translations are held back while captions keep running.
    enum class PauseReason { session };
    Q_ENUM(PauseReason)

    // The instance of the application, built from the real services on first use.
    static CaptionState& shared();
    // Loads every preference from `services.settings` (see SessionPreferences).
    explicit CaptionState(CaptionServices services = {}, QObject* parent = nullptr);
    ~CaptionState() override;

    // a session is live (possibly paused)
    bool running() const { return m_running; }
    void setRunning(const bool& value);
    // the start task runs
    bool starting() const { return m_starting; }
    void setStarting(const bool& value);
    // the user paused capture; the session still runs
    bool paused() const { return m_paused; }
    void setPaused(const bool& value);
    // the resume task restarts capture
    bool resuming() const { return m_resuming; }
    void setResuming(const bool& value);
    // a live language switch restarts the engine
    bool switchingMeetingLanguage() const { return m_switchingMeetingLanguage; }
    void setSwitchingMeetingLanguage(const bool& value);
    // a stop waits for the last results
    bool drainingTranscription() const { return m_drainingTranscription; }
    void setDrainingTranscription(const bool& value);
    // when the user pause began
    std::optional<QDateTime> pausedSince() const { return m_pausedSince; }
    void setPausedSince(const std::optional<QDateTime>& value);
    // when the session started
    std::optional<QDateTime> sessionStartedAt() const { return m_sessionStartedAt; }
    void setSessionStartedAt(const std::optional<QDateTime>& value);
    // translations are held back
    bool translationPaused() const { return m_translationPaused; }
    void setTranslationPaused(const bool& value);
    // why translations are held back
    std::optional<CaptionState::PauseReason> pauseReason() const { return m_pauseReason; }
    void setPauseReason(const std::optional<CaptionState::PauseReason>& value);
    // when the translation pause began
    std::optional<QDateTime> pausedAt() const { return m_pausedAt; }
    void setPausedAt(const std::optional<QDateTime>& value);
    // the banner over the captions
    std::optional<CaptionBanner> errorBanner() const { return m_errorBanner; }
    void setErrorBanner(const std::optional<CaptionBanner>& value);
    // why a start was refused for lack of sign-in
    QString loginHint() const { return m_loginHint; }
    void setLoginHint(const QString& value);
    // the captions of the session, oldest first
    QList<CaptionChunk> chunks() const { return m_chunks; }
    void setChunks(const QList<CaptionChunk>& value);
    // final transcript text
    QString committedEn() const { return m_committedEn; }
    void setCommittedEn(const QString& value);
    // the transcriber's current hypothesis
    QString volatileEn() const { return m_volatileEn; }
    void setVolatileEn(const QString& value);
    // characters already cut into chunks
    int doneChars() const { return m_doneChars; }
    void setDoneChars(const int& value);
    // running source not yet cut
    QString pendingEn() const { return m_pendingEn; }
    void setPendingEn(const QString& value);
    // on-device draft of pendingEn
    QString pendingDraft() const { return m_pendingDraft; }
    void setPendingDraft(const QString& value);
    // translation requests in flight
    int inflight() const { return m_inflight; }
    void setInflight(const int& value);
    // chunk id to the id of its current request
    QHash<QUuid, QUuid> activeTranslationAttempts() const { return m_activeTranslationAttempts; }
    void setActiveTranslationAttempts(const QHash<QUuid, QUuid>& value);
    // no request before this time
    std::optional<QDateTime> rateLimitedUntil() const { return m_rateLimitedUntil; }
    void setRateLimitedUntil(const std::optional<QDateTime>& value);
    // meeting languages of the session
    MeetingLanguageTimeline meetingLanguageTimeline() const { return m_meetingLanguageTimeline; }
    void setMeetingLanguageTimeline(const MeetingLanguageTimeline& value);
    // the last draft request
    std::optional<DraftRequest> lastDraftReq() const { return m_lastDraftReq; }
    void setLastDraftReq(const std::optional<DraftRequest>& value);
    // timing of the last draft translation
    std::optional<int> lastDraftMs() const { return m_lastDraftMs; }
    void setLastDraftMs(const std::optional<int>& value);
    // timing of the last final translation
    std::optional<int> lastFinalMs() const { return m_lastFinalMs; }
    void setLastFinalMs(const std::optional<int>& value);
    // 0...1
    double audioLevel() const { return m_audioLevel; }
    void setAudioLevel(const double& value);
    bool silentTooLong() const { return m_silentTooLong; }
    void setSilentTooLong(const bool& value);
    bool audioStalled() const { return m_audioStalled; }
    void setAudioStalled(const bool& value);
    // ticks of the 0.25 s poll
    int pollTick() const { return m_pollTick; }
    void setPollTick(const int& value);
    // the transcript file of the session; empty until written
    QString transcriptPath() const { return m_transcriptPath; }
    void setTranscriptPath(const QString& value);
    std::optional<QDateTime> lastSaveAt() const { return m_lastSaveAt; }
    void setLastSaveAt(const std::optional<QDateTime>& value);
    // grows after every transcript write
    int transcriptDiskRevision() const { return m_transcriptDiskRevision; }
    void setTranscriptDiskRevision(const int& value);
    // grows after every summary write
    int summaryDiskRevision() const { return m_summaryDiskRevision; }
    void setSummaryDiskRevision(const int& value);
    std::optional<QString> meetingSummaryRecordID() const { return m_meetingSummaryRecordID; }
    void setMeetingSummaryRecordID(const std::optional<QString>& value);
    bool meetingSummarySessionBegan() const { return m_meetingSummarySessionBegan; }
    void setMeetingSummarySessionBegan(const bool& value);
    std::optional<QDateTime> lastMeetingSummaryEvaluationAt() const { return m_lastMeetingSummaryEvaluationAt; }
    void setLastMeetingSummaryEvaluationAt(const std::optional<QDateTime>& value);
    QSet<QString> busySummaryRecordIDs() const { return m_busySummaryRecordIDs; }
    void setBusySummaryRecordIDs(const QSet<QString>& value);
    // the coordinator's last report for the current summary generation
    std::optional<MeetingSummaryCoordinatorSnapshot> meetingSummarySnapshot() const { return m_meetingSummarySnapshot; }
    void setMeetingSummarySnapshot(const std::optional<MeetingSummaryCoordinatorSnapshot>& value);
    // kept in the keyring, never in the settings file
    QString sessionToken() const { return m_sessionToken; }
    void setSessionToken(const QString& value);
    QString accountEmail() const { return m_accountEmail; }
    void setAccountEmail(const QString& value);
    // a sign-in request runs
    bool activating() const { return m_activating; }
    void setActivating(const bool& value);
    QString activationError() const { return m_activationError; }
    void setActivationError(const QString& value);
    bool codeSent() const { return m_codeSent; }
    void setCodeSent(const bool& value);
    std::optional<QString> pendingWebState() const { return m_pendingWebState; }
    void setPendingWebState(const std::optional<QString>& value);
    // the browser sign-in providers the service offers
    SignInProviders serverProviders() const { return m_serverProviders; }
    void setServerProviders(const SignInProviders& value);
    CaptionMode captionMode() const { return m_captionMode; }
    void setCaptionMode(const CaptionMode& value);
    EffectiveMode effectiveMode() const { return m_effectiveMode; }
    void setEffectiveMode(const EffectiveMode& value);
    // written by the island engines
    bool islandExpanded() const { return m_islandExpanded; }
    void setIslandExpanded(const bool& value);
    // the island collapsed itself
    bool islandDormant() const { return m_islandDormant; }
    void setIslandDormant(const bool& value);
    // the island settings card is open
    bool islandSettingsOpen() const { return m_islandSettingsOpen; }
    void setIslandSettingsOpen(const bool& value);
    // the main-window page to show
    MainSection mainSection() const { return m_mainSection; }
    void setMainSection(const MainSection& value);
    // locale (as given) to download fraction
    QMap<QString, double> modelProgress() const { return m_modelProgress; }
    void setModelProgress(const QMap<QString, double>& value);
    // normalised locales with a model
    QSet<QString> installedModelLocales() const { return m_installedModelLocales; }
    void setInstalledModelLocales(const QSet<QString>& value);
    std::optional<QDateTime> lastPrewarm() const { return m_lastPrewarm; }
    void setLastPrewarm(const std::optional<QDateTime>& value);
    std::optional<QDateTime> extensionLastHello() const { return m_extensionLastHello; }
    void setExtensionLastHello(const std::optional<QDateTime>& value);
    QString extensionVersion() const { return m_extensionVersion; }
    void setExtensionVersion(const QString& value);
    // never set: no extension session is started
    bool captionsToExtension() const { return m_captionsToExtension; }
    void setCaptionsToExtension(const bool& value);
    bool compactCaptions() const { return m_compactCaptions; }
    void setCompactCaptions(const bool& value);
    // "both", "source", "translation"
    QString captionDisplay() const { return m_captionDisplay; }
    void setCaptionDisplay(const QString& value);
    QString captionWidthLevel() const { return m_captionWidthLevel; }
    void setCaptionWidthLevel(const QString& value);
    // 0.6...1
    double captionOpacity() const { return m_captionOpacity; }
    void setCaptionOpacity(const double& value);
    bool captionClickThrough() const { return m_captionClickThrough; }
    void setCaptionClickThrough(const bool& value);
    bool captionsVisibleInScreenShare() const { return m_captionsVisibleInScreenShare; }
    void setCaptionsVisibleInScreenShare(const bool& value);
    // "short", "medium", "long"
    QString chunkLength() const { return m_chunkLength; }
    void setChunkLength(const QString& value);
    QString captionFontLevel() const { return m_captionFontLevel; }
    void setCaptionFontLevel(const QString& value);
    // "island" or "window"
    QString captionSurface() const { return m_captionSurface; }
    void setCaptionSurface(const QString& value);
    QString captionFontFamily() const { return m_captionFontFamily; }
    void setCaptionFontFamily(const QString& value);
    QString islandHeightLevel() const { return m_islandHeightLevel; }
    void setIslandHeightLevel(const QString& value);
    QString islandCollapseLevel() const { return m_islandCollapseLevel; }
    void setIslandCollapseLevel(const QString& value);
    QString model() const { return m_model; }
    void setModel(const QString& value);
    // the current meeting locale
    QString localeID() const { return m_localeID; }
    void setLocaleID(const QString& value);
    // the UI language code; every text lookup follows it
    QString uiLanguage() const { return m_uiLanguage; }
    void setUiLanguage(const QString& value);
    // the user's meeting languages
    QStringList meetingLocales() const { return m_meetingLocales; }
    void setMeetingLocales(const QStringList& value);
    bool autoDownloadModels() const { return m_autoDownloadModels; }
    void setAutoDownloadModels(const bool& value);
    // the user's terms, one per line
    QString glossary() const { return m_glossary; }
    void setGlossary(const QString& value);
    // English name of the target language
    QString targetLang() const { return m_targetLang; }
    void setTargetLang(const QString& value);
    MeetingSummaryConsent summaryConsent() const { return m_summaryConsent; }
    void setSummaryConsent(const MeetingSummaryConsent& value);
    bool meetingSummariesEnabled() const { return m_meetingSummariesEnabled; }
    void setMeetingSummariesEnabled(const bool& value);
    QString summaryAliasesText() const { return m_summaryAliasesText; }
    void setSummaryAliasesText(const QString& value);
    // false: the direct mode
    bool useProxy() const { return m_useProxy; }
    void setUseProxy(const bool& value);
    // always the built-in service base
    QString proxyURL() const { return m_proxyURL; }
    void setProxyURL(const QString& value);
    bool localForVideo() const { return m_localForVideo; }
    void setLocalForVideo(const bool& value);
    // The status line; "就绪" in the current UI language until an operation sets one.
    QString status() const;
    void setStatus(const QString& text);

    bool wantsIslandExpanded() const;

    // --- start and stop (SessionCore) ---
    // Starts a session unless a refusal applies (its status, hint and
    // navigation are then set); true when the start task was launched.
    bool start();
    // Ends the session at once and drains the engine's last words; `reason` is
    // an already translated status text, or none to leave the status alone.
    void stop(const std::optional<QString>& reason = std::nullopt);
    // The running parts of a session (made on first use): where the transcript,
    // chunk and summary owners register their steps.
    SessionCore& core();

    // --- pause, resume, meeting language, toggle, banners, placement (SessionCore) ---
    // The user's pause of a running session and its resume.
    void pause();
    void resume();
    // Stores the meeting locale; while captions run it restarts the engine on it.
    void selectMeetingLanguage(const QString& localeID);
    // Idle: start and show; paused: resume; otherwise stop and hide.
    void toggle();
    void performBanner(CaptionBanner::Action action);
    void applyPlacement(bool force, bool always);
    void restoreUserPrefs();
    // Process ids of other processes recording from a microphone (asks the sound server).
    static QList<qint64> micUsers();
    ExtensionBridge& extensionBridge() const { return *m_extension; }

    // --- the caption text flow (SessionCore's ChunkFlow) ---
    // The running source text: committed, one space, volatile; spaces and tabs trimmed.
    QString fullText();
    void refreshPending();
    void trimCommitted();
    // The chunk timer's step; the flush of all uncut text into chunks.
    void tickChunks();
    void flushPendingTail(bool translate);
    void retryFailedChunks();
    void requestTranslation(const QUuid& id, const QString& text);
    void handleFailure(const TranslateFailure& failure);
    // The last 120 chunks with repeated acknowledgements collapsed; the last
    // two of them for the compact preview.
    QList<CaptionChunk> visibleCaptionChunks() const;
    QList<CaptionChunk> compactCaptionChunks() const;
    // In-place changes of the chunk list (each notifies chunksChanged): the
    // flow's cost must not follow the length of the list.
    void appendChunk(const CaptionChunk& chunk);
    // Chunk `index` of the list itself (no copy of the list).
    const CaptionChunk& chunkAt(qsizetype index) const { return m_chunks.at(index); }
    // Index of the chunk with `id`, searched from the newest; -1 when none.
    qsizetype chunkIndex(const QUuid& id) const;
    void updateChunk(qsizetype index, const std::function<void(CaptionChunk&)>& change);
    void removeChunks(const QSet<QUuid>& ids);

    // --- preferences (SessionPreferences) ---
    // Appends one trimmed term on its own line; a blank term changes nothing.
    void addGlossaryTerm(const QString& term);

    // --- caption appearance (AppearanceSettings) ---
    // The user's explicit choice of surface; survives the next launch.
    void selectCaptionSurface(const QString& surface);
    QFont captionFont(double pointSize, QFont::Weight weight = QFont::Normal) const;
    void applyCaptionGeometry();

    // --- meeting languages and models (MeetingLanguages) ---
    void predownloadModels(const QStringList& localeIDs);
    void removeMeetingLocale(const QString& localeID);
    void prewarm();
    // Progress entries as the engine and the pre-download publish them.
    void setModelProgressEntry(const QString& localeID, double fraction);
    void removeModelProgressEntry(const QString& localeID);
    ModelStateSink modelStateSink();

    // --- translation pause ---
    void pause(PauseReason reason);
    void unpause();

    // --- sign-in (SignInFlows) ---
    // Asks the service which browser sign-in providers it offers (at launch).
    void probeProviders();
    void requestEmailCode(const QString& email);
    void verifyEmailCode(const QString& code);
    void signInWithGoogle();
    void signInWithApple();
    // A vantorel:// link (the browser sign-in's callback).
    void handleAuthCallback(const QUrl& url);
    void cancelSignIn();
    void signOut();
    // The service refused a translation as unauthorised.
    void sessionExpired();
    // The sign-in flows (made on first use).
    SignInFlows& signInFlows();


    // The records folder ("transcriptDir", else Documents/Vantorel). Any thread.
    static QString transcriptDir();

    // --- the meeting record: transcript and summary (SessionCore's MeetingRecord) ---
    // A periodic save of the transcript (throttled to one write per 10 s).
    void scheduleTranscriptSave();
    // At least three spoken chunks and 30 s since the start.
    bool worthSaving() const;
    // Hands finished translated chunks to the meeting summary (chunk timer).
    void queueTranslatedChunksForMeetingSummary(const QDateTime& now);
    // Whether the records page may offer a summary retry of the record.
    bool canRetryMeetingSummary(const std::optional<QString>& recordID) const;
    // Re-runs a failed or interrupted summary of a saved record.
    void retryMeetingSummary(const MeetingSummaryDocument& document, const QString& transcriptPath);
    // Completes when the last stop's final transcript, its summary
    // finalisation and a summary retry have ended (the application's quit).
    QCoro::Task<> waitForPendingMeetingFinalization();
    // A stop is draining the engine, or its final transcript, summary
    // finalisation or a summary retry is still under way (what quitting waits for).
    bool hasPendingFinalWork() const;
    // Created on first use, kept for the life of the object.
    MeetingSummaryDriving& meetingSummaryCoordinator();

    // --- owned services and hooks ---
    SettingsStore& settings() const { return *m_settings; }
    SessionTokenStore& tokens() const { return *m_tokens; }
    Clock& clock() const { return *m_clock; }
    CaptureSource& capture() const { return *m_capture; }
    Transcriber& transcriber() const { return *m_transcriber; }
    ChunkTranslator& translator() const { return *m_translator; }
    SpeechModels& models() const { return *m_models; }
    CalendarCoordinator& calendarCoordinator() const { return *m_calendar; }
    SessionRuntime& runtime() { return m_runtime; }
    // The text bookkeeping of the running session (not observed: views read
    // chunks and the pending text). Setting pendingEn to "" empties the clock.
    PendingTextClock& pendingClock() { return m_pendingClock; }
    TranslationSourceLedger& sourceLedger() { return m_sourceLedger; }
    TranslationRetryQueue& translationRetryQueue() { return m_translationRetryQueue; }
    // The level meter the capture thread writes.
    AudioMeter& meter() const { return *m_meter; }
    MeetingSessionContext& meetingSessionContext() { return m_meetingSessionContext; }
    MeetingLanguages& meetingLanguages() const { return *m_languages; }
    // Hooks the surfaces, the shell and the summaries register; a do-nothing
    // hook stands in until they do.
    void setSurfaces(std::shared_ptr<CaptionSurfaces> surfaces);
    void setShell(std::shared_ptr<ShellHooks> shell);
    CaptionSurfaces& surfaces() const { return *m_surfaces; }
    ShellHooks& shell() const { return *m_shell; }

Q_SIGNALS:
    // The recogniser delivered a final while the session takes its words:
    // its text and the audio its words span, in seconds of the engine run's
    // audio (negative when unknown). Emitted before the text is committed.
    void finalHeard(const QString& text, double audioFrom, double audioTo);
    void runningChanged();
    void startingChanged();
    void pausedChanged();
    void resumingChanged();
    void switchingMeetingLanguageChanged();
    void drainingTranscriptionChanged();
    void pausedSinceChanged();
    void sessionStartedAtChanged();
    void translationPausedChanged();
    void pauseReasonChanged();
    void pausedAtChanged();
    void errorBannerChanged();
    void loginHintChanged();
    void chunksChanged();
    void committedEnChanged();
    void volatileEnChanged();
    void doneCharsChanged();
    void pendingEnChanged();
    void pendingDraftChanged();
    void inflightChanged();
    void activeTranslationAttemptsChanged();
    void rateLimitedUntilChanged();
    void meetingLanguageTimelineChanged();
    void lastDraftReqChanged();
    void lastDraftMsChanged();
    void lastFinalMsChanged();
    void audioLevelChanged();
    void silentTooLongChanged();
    void audioStalledChanged();
    void pollTickChanged();
    void transcriptPathChanged();
    void lastSaveAtChanged();
    void transcriptDiskRevisionChanged();
    void summaryDiskRevisionChanged();
    void meetingSummaryRecordIDChanged();
    void meetingSummarySessionBeganChanged();
    void lastMeetingSummaryEvaluationAtChanged();
    void busySummaryRecordIDsChanged();
    void meetingSummarySnapshotChanged();
    void sessionTokenChanged();
    void accountEmailChanged();
    void activatingChanged();
    void activationErrorChanged();
    void codeSentChanged();
    void pendingWebStateChanged();
    void serverProvidersChanged();
    void captionModeChanged();
    void effectiveModeChanged();
    void islandExpandedChanged();
    void islandDormantChanged();
    void islandSettingsOpenChanged();
    void mainSectionChanged();
    void modelProgressChanged();
    void installedModelLocalesChanged();
    void lastPrewarmChanged();
    void extensionLastHelloChanged();
    void extensionVersionChanged();
    void captionsToExtensionChanged();
    void compactCaptionsChanged();
    void captionDisplayChanged();
    void captionWidthLevelChanged();
    void captionOpacityChanged();
    void captionClickThroughChanged();
    void captionsVisibleInScreenShareChanged();
    void chunkLengthChanged();
    void captionFontLevelChanged();
    void captionSurfaceChanged();
    void captionFontFamilyChanged();
    void islandHeightLevelChanged();
    void islandCollapseLevelChanged();
    void modelChanged();
    void localeIDChanged();
    void uiLanguageChanged();
    void meetingLocalesChanged();
    void autoDownloadModelsChanged();
    void glossaryChanged();
    void targetLangChanged();
    void summaryConsentChanged();
    void meetingSummariesEnabledChanged();
    void summaryAliasesTextChanged();
    void useProxyChanged();
    void proxyURLChanged();
    void localForVideoChanged();
    void statusChanged();
    void wantsIslandExpandedChanged();

private:
    template <class T>
    bool assign(T& field, const T& value, void (CaptionState::*changed)())
    {
        if (field == value)
            return false;
        field = value;
        Q_EMIT(this->*changed)();
        return true;
    }
    void updateWantsIslandExpanded();

    SettingsStore* m_settings = nullptr;
    SessionTokenStore* m_tokens = nullptr;
    Clock* m_clock = nullptr;
    std::unique_ptr<CaptureSource> m_capture;
    std::unique_ptr<Transcriber> m_transcriber;
    std::unique_ptr<ChunkTranslator> m_translator;
    std::unique_ptr<SpeechModels> m_models;
    std::unique_ptr<CalendarCoordinator> m_calendar;
    std::shared_ptr<CaptionSurfaces> m_surfaces;
    std::shared_ptr<ShellHooks> m_shell;
    CaptionServices::SummaryCoordinatorFactory m_summaryCoordinatorFactory;
    std::shared_ptr<MeetingSummaryDriving> m_summaryCoordinator;
    SessionRuntime m_runtime;
    PendingTextClock m_pendingClock;
    TranslationSourceLedger m_sourceLedger;
    TranslationRetryQueue m_translationRetryQueue;
    std::unique_ptr<AudioMeter> m_meter;
    MeetingSessionContext m_meetingSessionContext;

    std::unique_ptr<SessionPreferences> m_preferences;
    std::unique_ptr<AppearanceSettings> m_appearance;
    std::unique_ptr<MeetingLanguages> m_languages;
    bool m_handlersOn = false; // false while the constructor loads

    std::optional<QString> m_statusMessage;
    bool m_wantsIslandExpanded = false;
    // Stored preferences start empty here: the constructor loads every one
    // (CaptionPreferences holds their defaults).
    bool m_running = false;
    bool m_starting = false;
    bool m_paused = false;
    bool m_resuming = false;
    bool m_switchingMeetingLanguage = false;
    bool m_drainingTranscription = false;
    std::optional<QDateTime> m_pausedSince;
    std::optional<QDateTime> m_sessionStartedAt;
    bool m_translationPaused = false;
    std::optional<CaptionState::PauseReason> m_pauseReason;
    std::optional<QDateTime> m_pausedAt;
    std::optional<CaptionBanner> m_errorBanner;
    QString m_loginHint;
    QList<CaptionChunk> m_chunks;
    QString m_committedEn;
    QString m_volatileEn;
    int m_doneChars = 0;
    QString m_pendingEn;
    QString m_pendingDraft;
    int m_inflight = 0;
    QHash<QUuid, QUuid> m_activeTranslationAttempts;
    std::optional<QDateTime> m_rateLimitedUntil;
    MeetingLanguageTimeline m_meetingLanguageTimeline;
    std::optional<DraftRequest> m_lastDraftReq;
    std::optional<int> m_lastDraftMs;
    std::optional<int> m_lastFinalMs;
    double m_audioLevel = 0;
    bool m_silentTooLong = false;
    bool m_audioStalled = false;
    int m_pollTick = 0;
    QString m_transcriptPath;
    std::optional<QDateTime> m_lastSaveAt;
    int m_transcriptDiskRevision = 0;
    int m_summaryDiskRevision = 0;
    std::optional<QString> m_meetingSummaryRecordID;
    bool m_meetingSummarySessionBegan = false;
    std::optional<QDateTime> m_lastMeetingSummaryEvaluationAt;
    QSet<QString> m_busySummaryRecordIDs;
    std::optional<MeetingSummaryCoordinatorSnapshot> m_meetingSummarySnapshot;
    QString m_sessionToken{};
    QString m_accountEmail{};
    bool m_activating = false;
    QString m_activationError;
    bool m_codeSent = false;
    std::optional<QString> m_pendingWebState;
    SignInProviders m_serverProviders;
    CaptionMode m_captionMode = CaptionMode::meeting;
    EffectiveMode m_effectiveMode = EffectiveMode::meeting;
    bool m_islandExpanded = false;
    bool m_islandDormant = false;
    bool m_islandSettingsOpen{};
    MainSection m_mainSection = MainSection::captions;
    QMap<QString, double> m_modelProgress;
    QSet<QString> m_installedModelLocales;
    std::optional<QDateTime> m_lastPrewarm;
    std::optional<QDateTime> m_extensionLastHello;
    QString m_extensionVersion;
    bool m_captionsToExtension = false;
    bool m_compactCaptions{};
    QString m_captionDisplay{};
    QString m_captionWidthLevel{};
    double m_captionOpacity{};
    bool m_captionClickThrough{};
    bool m_captionsVisibleInScreenShare{};
    QString m_chunkLength{};
    QString m_captionFontLevel{};
    QString m_captionSurface{};
    QString m_captionFontFamily{};
    QString m_islandHeightLevel{};
    QString m_islandCollapseLevel{};
    QString m_model{};
    QString m_localeID{};
    QString m_uiLanguage{};
    QStringList m_meetingLocales{};
    bool m_autoDownloadModels{};
    QString m_glossary{};
    QString m_targetLang{};
    MeetingSummaryConsent m_summaryConsent{};
    bool m_meetingSummariesEnabled{};
    QString m_summaryAliasesText{};
    bool m_useProxy{};
    QString m_proxyURL{};
    bool m_localForVideo{};

    ExtensionBridge* m_extension = nullptr; // a child of this object
    std::unique_ptr<SignInFlows> m_signIn;
    // Last: the running parts refer to everything above and go first.
    std::unique_ptr<ActivityToken> m_activity; // until the core takes it
    std::unique_ptr<SessionCore> m_core;
};
