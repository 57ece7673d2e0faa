/*
 * Builds the single caption session object, fills each absent service with its real default, and
 * forwards every public operation to the collaborator that owns it. Construction runs in a fixed
 * order: services, calendar, preferences loaded with write-back handlers off, languages and the
 * model sink, the island inputs wired, the extension bridge, then handlers on and the first-launch
 * repair. SessionCore and SignInFlows are made on first use. Setters go through assign, which
 * notifies only on a real change.
 */
#include "session/CaptionState.h"

#include "calendar/CalendarCoordinator.h"
#include "calendar/eds/EdsCalendarProvider.h"
#include "foundation/Clock.h"
#include "foundation/L10n.h"
#include "pipeline/audio/AudioMeter.h"
#include "platform/SettingsStore.h"
#include "session/AppearanceSettings.h"
#include "session/MeetingLanguages.h"
#include "session/SessionPreferences.h"
#include "session/SessionTokenStore.h"
#include "session/lifecycle/ActivityToken.h"
#include "session/lifecycle/ExtensionBridge.h"
#include "session/lifecycle/SessionCore.h"
#include "session/signin/SignInFlows.h"
#include "session/ports/CaptionSurfaces.h"
#include "session/ports/EngineTranscriber.h"
#include "session/ports/LocalSpeechModels.h"
#include "session/ports/ShellHooks.h"
#include "session/ports/StreamingChunkTranslator.h"
#include "session/ports/SystemCaptureSource.h"
#include "session/preferences/CaptionAppearance.h"
#include "session/preferences/CaptionPreferences.h"
#include "session/preferences/PreferenceKeys.h"
#include "session/preferences/TranscriptFolder.h"

#include <QTimeZone>

CaptionServices::CaptionServices() = default;
CaptionServices::CaptionServices(CaptionServices&&) noexcept = default;
CaptionServices& CaptionServices::operator=(CaptionServices&&) noexcept = default;
CaptionServices::~CaptionServices() = default;

CaptionState& CaptionState::shared()
{
    static CaptionState* instance = new CaptionState(); // lives as long as the process
    return *instance;
}

CaptionState::CaptionState(CaptionServices services, QObject* parent)
    : QObject(parent)
    , m_settings(services.settings ? services.settings : &SettingsStore::standard())
    , m_tokens(services.tokens ? services.tokens : &SessionTokenStore::shared())
    , m_clock(services.clock ? services.clock : &Clock::system())
    , m_capture(services.capture ? std::move(services.capture) : std::make_unique<SystemCaptureSource>())
    , m_transcriber(services.transcriber ? std::move(services.transcriber) : std::make_unique<EngineTranscriber>())
    , m_translator(services.translator ? std::move(services.translator)
                                       : std::make_unique<StreamingChunkTranslator>())
    , m_models(services.models ? std::move(services.models) : std::make_unique<LocalSpeechModels>())
    , m_surfaces(std::make_shared<CaptionSurfaces>())
    , m_shell(std::make_shared<ShellHooks>())
    , m_summaryCoordinatorFactory(std::move(services.summaryCoordinator))
    , m_meter(std::make_unique<AudioMeter>(*m_clock))
    , m_preferences(std::make_unique<SessionPreferences>(*this))
    , m_appearance(std::make_unique<AppearanceSettings>(*this))
    , m_activity(std::move(services.activity))
{
    // The order follows what depends on what: the calendar first, then the
    // preferences, the session token, the pipeline's model state.
    if (services.calendarProviders.empty())
        services.calendarProviders = {std::make_shared<EdsCalendarProvider>()};
    // The calendar uses the system time zone and the given debounce, 500 ms unless the services
    // say otherwise.
    m_calendar = std::make_unique<CalendarCoordinator>(std::move(services.calendarProviders), *m_clock,
                                                       QTimeZone::systemTimeZone(), services.calendarDebounce);
    // m_handlersOn is still false, so the loading setters store and notify but write nothing back
    // and ask nothing of the surfaces.
    m_preferences->load();
    m_languages = std::make_unique<MeetingLanguages>(*this);
    // The sink turns the transcriber's model reports into modelProgress and installedModelLocales
    // changes on this object.
    m_transcriber->setModelStateSink(modelStateSink());

    // The connections come after loading, so the loaded values trigger no recomputation; any later
    // change of one of these inputs recomputes wantsIslandExpanded.
    for (auto changed : {&CaptionState::islandSettingsOpenChanged, &CaptionState::errorBannerChanged,
                         &CaptionState::pausedChanged, &CaptionState::chunksChanged, &CaptionState::pendingEnChanged,
                         &CaptionState::pendingDraftChanged, &CaptionState::islandDormantChanged})
        connect(this, changed, this, &CaptionState::updateWantsIslandExpanded);
    // The starting value is set directly, with no notification.
    m_wantsIslandExpanded = wantsIslandExpanded();

    m_extension = new ExtensionBridge(*this, std::move(services.extensionBus));

    m_handlersOn = true;
    // It runs with handlers on, so what it assigns is written back and applied like a user change.
    m_preferences->repairFirstLaunch();
    // bubbleMode is stored as false at every construction.
    m_settings->setValue(PreferenceKeys::bubbleMode, false);
}

CaptionState::~CaptionState() = default;

// The activity token is moved into the first core; after that m_activity is empty and later calls
// return the same core.
SessionCore& CaptionState::core()
{
    // Made on first use, so tests can put single collaborators on a session
    // object of their own without two of them answering the same events.
    if (!m_core)
        m_core = std::make_unique<SessionCore>(*this, std::move(m_activity));
    return *m_core;
}

bool CaptionState::start()
{
    return core().start();
}

void CaptionState::stop(const std::optional<QString>& reason)
{
    core().stop(reason);
}

// A stored message wins; otherwise the ready text is looked up in the table of uiLanguage, and the
// key itself is returned when the table lacks it.
QString CaptionState::status() const
{
    if (m_statusMessage)
        return *m_statusMessage;
    const QString ready = QStringLiteral("就绪");
    return L10nTables::table(m_uiLanguage).value(ready, ready);
}

// The text is stored even when equal, so from then on status keeps it and no longer follows a
// change of uiLanguage.
void CaptionState::setStatus(const QString& text)
{
    // Observers hear of it only when the text they read changes.
    const bool changed = status() != text;
    m_statusMessage = text;
    if (changed)
        Q_EMIT statusChanged();
}

bool CaptionState::wantsIslandExpanded() const
{
    CaptionAppearance::IslandInputs in;
    in.settingsOpen = m_islandSettingsOpen;
    in.hasBanner = m_errorBanner.has_value();
    in.paused = m_paused;
    in.hasVisibleChunks = !m_chunks.isEmpty();
    // Either running source or its on-device draft counts as pending text.
    in.hasPendingText = !m_pendingEn.isEmpty() || !m_pendingDraft.isEmpty();
    in.dormant = m_islandDormant;
    return CaptionAppearance::wantsIslandExpanded(in);
}

void CaptionState::updateWantsIslandExpanded()
{
    assign(m_wantsIslandExpanded, wantsIslandExpanded(), &CaptionState::wantsIslandExpandedChanged);
}

void CaptionState::setCaptionOpacity(const double& value)
{
    // The clamped value is what gets compared and stored; the handler still runs when it equals
    // the old one.
    assign(m_captionOpacity, CaptionPreferences::clampedOpacity(value), &CaptionState::captionOpacityChanged);
    if (m_handlersOn)
        m_appearance->captionOpacityAssigned();
}

void CaptionState::setCaptionSurface(const QString& value)
{
    // Every reader sees a valid surface.
    const QString surface = value == QLatin1String("window") ? value : QStringLiteral("island");
    assign(m_captionSurface, surface, &CaptionState::captionSurfaceChanged);
    if (m_handlersOn)
        m_appearance->captionSurfaceAssigned();
}

void CaptionState::setPendingEn(const QString& value)
{
    // The clock is emptied before the assignment, so pendingEnChanged listeners already see it
    // empty.
    if (value.isEmpty())
        m_pendingClock = PendingTextClock();
    assign(m_pendingEn, value, &CaptionState::pendingEnChanged);
}

void CaptionState::setIslandSettingsOpen(const bool& value)
{
    // Unlike the stored preferences, this handler runs only when the value really changed.
    if (assign(m_islandSettingsOpen, value, &CaptionState::islandSettingsOpenChanged) && m_handlersOn)
        m_appearance->islandSettingsOpenAssigned();
}

void CaptionState::addGlossaryTerm(const QString& term)
{
    m_preferences->addGlossaryTerm(term);
}

void CaptionState::selectCaptionSurface(const QString& surface)
{
    m_appearance->selectCaptionSurface(surface);
}

QFont CaptionState::captionFont(double pointSize, QFont::Weight weight) const
{
    return m_appearance->captionFont(pointSize, weight);
}

void CaptionState::applyCaptionGeometry()
{
    m_appearance->applyCaptionGeometry();
}

void CaptionState::predownloadModels(const QStringList& localeIDs)
{
    m_languages->predownloadModels(localeIDs);
}

void CaptionState::removeMeetingLocale(const QString& localeID)
{
    m_languages->removeMeetingLocale(localeID);
}

void CaptionState::prewarm()
{
    m_languages->prewarm();
}

void CaptionState::setModelProgressEntry(const QString& localeID, double fraction)
{
    // The change is made on a copy and assigned whole, so the setter sees the full new map in one
    // call.
    QMap<QString, double> progress = m_modelProgress;
    progress.insert(localeID, fraction);
    setModelProgress(progress);
}

void CaptionState::removeModelProgressEntry(const QString& localeID)
{
    QMap<QString, double> progress = m_modelProgress;
    // Removing a locale without an entry assigns nothing.
    if (progress.remove(localeID))
        setModelProgress(progress);
}

ModelStateSink CaptionState::modelStateSink()
{
    ModelStateSink sink;
    // Each callback holds this object's pointer, so the sink is usable only while this object
    // lives.
    sink.setProgress = [this](const QString& localeID, double fraction) { setModelProgressEntry(localeID, fraction); };
    sink.hasProgress = [this](const QString& localeID) { return m_modelProgress.contains(localeID); };
    sink.removeProgress = [this](const QString& localeID) { removeModelProgressEntry(localeID); };
    sink.setInstalledLocales = [this](const QSet<QString>& locales) { setInstalledModelLocales(locales); };
    return sink;
}

void CaptionState::pause(PauseReason reason)
{
    // Pausing sets the flag, then the reason, then the time from the session clock; unpause clears
    // the same three in the same order.
    setTranslationPaused(true);
    setPauseReason(reason);
    setPausedAt(m_clock->now());
}

void CaptionState::unpause()
{
    setTranslationPaused(false);
    setPauseReason(std::nullopt);
    setPausedAt(std::nullopt);
}

QString CaptionState::transcriptDir()
{
    // Reads the standard settings store, not the injected one.
    return TranscriptFolder::path(SettingsStore::standard());
}

void CaptionState::setSurfaces(std::shared_ptr<CaptionSurfaces> surfaces)
{
    // A null hook installs a do-nothing CaptionSurfaces, so surfaces() never dereferences null;
    // setShell does the same for ShellHooks.
    m_surfaces = surfaces ? std::move(surfaces) : std::make_shared<CaptionSurfaces>();
}

void CaptionState::setShell(std::shared_ptr<ShellHooks> shell)
{
    m_shell = shell ? std::move(shell) : std::make_shared<ShellHooks>();
}

SignInFlows& CaptionState::signInFlows()
{
    // Created with this object on the first sign-in call and kept after.
    if (!m_signIn)
        m_signIn = std::make_unique<SignInFlows>(*this);
    return *m_signIn;
}

void CaptionState::probeProviders()
{
    signInFlows().probeProviders();
}

void CaptionState::requestEmailCode(const QString& email)
{
    signInFlows().requestEmailCode(email);
}

void CaptionState::verifyEmailCode(const QString& code)
{
    signInFlows().verifyEmailCode(code);
}

void CaptionState::signInWithGoogle()
{
    signInFlows().signInWithGoogle();
}

void CaptionState::signInWithApple()
{
    signInFlows().signInWithApple();
}

void CaptionState::handleAuthCallback(const QUrl& url)
{
    signInFlows().handleAuthCallback(url);
}

void CaptionState::cancelSignIn()
{
    signInFlows().cancelSignIn();
}

void CaptionState::signOut()
{
    signInFlows().signOut();
}

// The unauthorised refusal is handled by the sign-in flows, created now if none ran before.
void CaptionState::sessionExpired()
{
    signInFlows().sessionExpired();
}
