/*
 * Builds a CaptionState wired to fake collaborators and puts it into the state a JSON script
 * describes. The constructor first writes the script's preferences and any session token into a
 * settings store in its own temporary folder, then assembles CaptionServices, keeping raw pointers
 * to the fakes it hands over, and constructs the CaptionState last. apply then sets phase, chunks,
 * banner and sign-in fields, and can be called again on a live session.
 */
#include "support/ScriptedSession.h"

#include "foundation/L10n.h"
#include "platform/SettingsStore.h"
#include "session/SessionTokenStore.h"
#include "session/lifecycle/ActivityToken.h"
#include "session/ports/LocalSpeechModels.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace {
// An absent or unknown action name gives a banner with no action.
std::optional<CaptionBanner::Action> bannerAction(const QString& name)
{
    if (name == QLatin1String("login"))
        return CaptionBanner::Action::login;
    if (name == QLatin1String("retry"))
        return CaptionBanner::Action::retry;
    if (name == QLatin1String("openSettings"))
        return CaptionBanner::Action::openSettings;
    if (name == QLatin1String("chooseFolder"))
        return CaptionBanner::Action::chooseFolder;
    return std::nullopt;
}
QString& uiLanguageOverride()
{
    // One code for the whole process, so an override set once reaches every session made
    // afterwards; empty means none.
    static QString code;
    return code;
}
} // namespace

void ScriptedSession::overrideUiLanguage(const QString& code)
{
    uiLanguageOverride() = code;
}

ScriptedSession::ScriptedSession(const QJsonObject& script, std::optional<QDBusConnection> extensionBus,
                                 CaptionServices::SummaryCoordinatorFactory summaries,
                                 std::unique_ptr<ChunkTranslator> translator)
    : m_settings(std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.json"))))
    , m_tokens(std::make_unique<SessionTokenStore>(m_secrets))
    , m_surfaces(std::make_shared<FakeCaptionSurfaces>())
    , m_shell(std::make_shared<FakeShellHooks>())
    , m_summaries(std::make_shared<FakeSummaryCoordinator>())
    , m_calendar(std::make_shared<FakeCalendarProvider>())
    , m_uiLanguageBefore(L10n::currentUiLanguage())
{
    QJsonObject preferences = script.value(QStringLiteral("preferences")).toObject();
    // The override replaces whatever uiLanguage the script gives, before anything is stored.
    if (!uiLanguageOverride().isEmpty())
        preferences.insert(QStringLiteral("uiLanguage"), uiLanguageOverride());
    // Preferences are stored before CaptionState is built from these settings.
    for (auto it = preferences.begin(); it != preferences.end(); ++it)
        m_settings->setValue(it.key(), it.value());
    // An explicit sessionToken wins; "signedIn": true alone saves a fixed placeholder token, and
    // with neither nothing is saved.
    QString token = script.value(QStringLiteral("sessionToken")).toString();
    if (token.isEmpty() && script.value(QStringLiteral("signedIn")).toBool())
        token = QStringLiteral("scripted-session-token");
    if (!token.isEmpty())
        m_tokens->save(token, *m_settings);

    CaptionServices services;
    services.settings = m_settings.get();
    services.tokens = m_tokens.get();
    services.clock = &m_clock;
    auto capture = std::make_unique<FakeCaptureSource>();
    auto transcriber = std::make_unique<FakeTranscriber>();
    // The raw pointers are taken before ownership moves into services, so the accessors can still
    // reach these fakes.
    m_capture = capture.get();
    m_transcriber = transcriber.get();
    services.capture = std::move(capture);
    services.transcriber = std::move(transcriber);
    // With the caller's own translator m_translator stays null, so translator() must not be used;
    // m_models below is likewise set only without "local".
    if (translator) {
        services.translator = std::move(translator);
    } else {
        auto fake = std::make_unique<FakeChunkTranslator>();
        m_translator = fake.get();
        services.translator = std::move(fake);
    }
    if (script.value(QStringLiteral("speechModels")).toString() == QLatin1String("local")) {
        // The user's data folder and the catalogue at the standard (or test) address.
        services.models = std::make_unique<LocalSpeechModels>();
    } else {
        auto models = std::make_unique<FakeSpeechModels>();
        m_models = models.get();
        services.models = std::move(models);
    }
    // No inhibitor lock from a test, even where a system bus exists.
    services.activity = std::make_unique<ActivityToken>(QDBusConnection(QStringLiteral("no-bus-in-tests")));
    services.calendarProviders = {m_calendar};
    // Nor hellos from a real desktop's extension.
    services.extensionBus = extensionBus ? *extensionBus : QDBusConnection(QStringLiteral("no-bus-in-tests"));
    if (summaries) {
        services.summaryCoordinator = std::move(summaries);
    } else {
        // The default factory stores the callback it is given on the shared fake and returns that
        // same object, so summaries() sees what the session drives.
        services.summaryCoordinator = [fake = m_summaries](FakeSummaryCoordinator::OnChange onChange) {
            fake->onChange = std::move(onChange);
            return std::shared_ptr<MeetingSummaryDriving>(fake);
        };
    }
    // CaptionState comes last, from the finished services, and gets the fake surfaces and shell
    // before the script's state is applied.
    m_state = std::make_unique<CaptionState>(std::move(services));
    m_state->setSurfaces(m_surfaces);
    m_state->setShell(m_shell);
    apply(script);
}

// Loading the preferences sets the process's UI language: the next test gets back the one it had.
ScriptedSession::~ScriptedSession()
{
    L10n::setUiLanguage(m_uiLanguageBefore);
}

std::unique_ptr<ScriptedSession> ScriptedSession::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the session script " + path.toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error and a top-level array or scalar are rejected alike; the object then becomes a
    // session with the default bus, summaries and translator.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("the session script " + path.toStdString() + " is not a JSON object");
    return std::make_unique<ScriptedSession>(document.object());
}

QString ScriptedSession::samplePath(const QString& name)
{
    // VT_SOURCE_DIR is fixed at build time; "running" gives
    // <source>/tests/support/sessions/running.json.
    return QStringLiteral(VT_SOURCE_DIR "/tests/support/sessions/") + name + QStringLiteral(".json");
}

QStringList ScriptedSession::sampleNames()
{
    QStringList names = QDir(QStringLiteral(VT_SOURCE_DIR "/tests/support/sessions"))
                            .entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (QString& name : names)
        name.chop(5);
    return names;
}

void ScriptedSession::apply(const QJsonObject& script)
{
    CaptionState& s = *m_state;
    // A missing state reads as "idle"; an unknown one leaves every flag below false, just as idle
    // does.
    const QString phase = script.value(QStringLiteral("state")).toString(QStringLiteral("idle"));
    s.setStarting(phase == QLatin1String("starting"));
    // "paused" counts as running too and stamps pausedSince with the fake clock's now; "draining"
    // sets only the draining flag.
    s.setRunning(phase == QLatin1String("running") || phase == QLatin1String("paused"));
    s.setPaused(phase == QLatin1String("paused"));
    s.setPausedSince(phase == QLatin1String("paused") ? std::optional(m_clock.now()) : std::nullopt);
    s.setDrainingTranscription(phase == QLatin1String("draining"));
    if (s.running() || s.starting())
        s.setSessionStartedAt(m_clock.now());
    if (script.value(QStringLiteral("translationPaused")).toBool())
        s.pause(CaptionState::PauseReason::session);

    QList<CaptionChunk> chunks;
    for (const QJsonValue& value : script.value(QStringLiteral("chunks")).toArray()) {
        const QJsonObject o = value.toObject();
        // A marker keeps its text in "en" and gets its times from the factory; other chunks
        // default to complete, are always source-final and take both creation times from the fake
        // clock.
        CaptionChunk chunk = o.value(QStringLiteral("marker")).toBool()
            ? CaptionChunk::marker(o.value(QStringLiteral("en")).toString(), m_clock.now(), m_clock.uptime())
            : CaptionChunk();
        if (!chunk.isMarker) {
            chunk.en = o.value(QStringLiteral("en")).toString();
            chunk.zh = o.value(QStringLiteral("zh")).toString();
            chunk.translationComplete = o.value(QStringLiteral("complete")).toBool(true);
            chunk.isDraft = o.value(QStringLiteral("draft")).toBool();
            chunk.sourceFinal = true;
            chunk.createdAt = m_clock.now();
            chunk.timingCreatedAt = m_clock.uptime();
        }
        chunks.append(chunk);
    }
    s.setChunks(chunks);
    s.setPendingEn(script.value(QStringLiteral("pendingEn")).toString());
    s.setPendingDraft(script.value(QStringLiteral("pendingDraft")).toString());
    const QJsonObject banner = script.value(QStringLiteral("banner")).toObject();
    // An empty or missing banner object clears any banner an earlier apply set.
    if (banner.isEmpty()) {
        s.setErrorBanner(std::nullopt);
    } else {
        const bool error = banner.value(QStringLiteral("severity")).toString() == QLatin1String("error");
        // Any severity other than "error", including none, gives an info banner.
        s.setErrorBanner(CaptionBanner{L10n::tr(banner.value(QStringLiteral("text")).toString()),
                                       error ? CaptionBanner::Severity::error : CaptionBanner::Severity::info,
                                       bannerAction(banner.value(QStringLiteral("action")).toString())});
    }
    s.setAudioLevel(script.value(QStringLiteral("level")).toDouble());
    // Sign-in: the providers the service offers, a sent code, the hint and the error line.
    const QJsonObject providers = script.value(QStringLiteral("providers")).toObject();
    s.setServerProviders({providers.value(QStringLiteral("google")).toBool(),
                          providers.value(QStringLiteral("apple")).toBool()});
    s.setCodeSent(script.value(QStringLiteral("codeSent")).toBool());
    // An absent hint or activation error clears that field; a present one is translated.
    s.setLoginHint(script.contains(QStringLiteral("loginHint"))
                       ? L10n::tr(script.value(QStringLiteral("loginHint")).toString())
                       : QString());
    s.setActivationError(script.contains(QStringLiteral("activationError"))
                             ? L10n::tr(script.value(QStringLiteral("activationError")).toString())
                             : QString());
    // Status is only touched when the script names it, so otherwise the current status stays.
    if (script.contains(QStringLiteral("status")))
        s.setStatus(L10n::tr(script.value(QStringLiteral("status")).toString()));
}
