#pragma once
// A CaptionState over fake collaborators, put into any state from a small JSON
// file, so widget tests and preview tools draw real states without audio:
//
//   {
//     "preferences": {"captionSurface": "window", "uiLanguage": "ja"},  // stored before loading
//     "signedIn": true,                 // or "sessionToken": "..."
//     "state": "running",               // idle, starting, running, paused, draining
//     "translationPaused": false,
//     "chunks": [{"en": "Hello", "zh": "你好", "complete": true},
//                {"en": "已暂停 2 分钟", "marker": true}],
//     "pendingEn": "and then", "pendingDraft": "然后",
//     "banner": {"text": "转写中断", "severity": "error", "action": "retry"},
//     "level": 0.4,
//     "status": "正在听…",
//     "providers": {"google": true, "apple": false},  // sign-in offered by the service
//     "codeSent": true, "loginHint": "登录后才能开始翻译字幕。", "activationError": "验证码不对",
//     "speechModels": "local"           // the real model store (models() is then unavailable)
//   }
//
// Texts of the banner and the status are looked up like any UI text. The
// settings file lives in a temporary folder of the session's own.
#include "session/CaptionState.h"
#include "support/FakeChunkTranslator.h"
#include "support/FakeCalendarProvider.h"
#include "support/FakeCaptureSource.h"
#include "support/FakeClock.h"
#include "support/FakeSecretStore.h"
#include "support/FakeSessionHooks.h"
#include "support/FakeSpeechModels.h"
#include "support/FakeSummaryCoordinator.h"
#include "support/FakeTranscriber.h"

#include <QDBusConnection>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class SessionTokenStore;
class SettingsStore;

class ScriptedSession {
public:
    // `extensionBus`: where the extension's hello is observed (by default no
    // bus); `summaries`: builds the meeting-summary coordinator (by default
    // the FakeSummaryCoordinator of summaries()); `translator`: translates the
    // chunks in place of the FakeChunkTranslator (translator() is then unavailable).
    explicit ScriptedSession(const QJsonObject& script = {}, std::optional<QDBusConnection> extensionBus = std::nullopt,
                             CaptionServices::SummaryCoordinatorFactory summaries = {},
                             std::unique_ptr<ChunkTranslator> translator = nullptr);
    ~ScriptedSession();
    // Reads the script from a file; throws std::runtime_error for a missing or malformed file.
    static std::unique_ptr<ScriptedSession> fromFile(const QString& path);
    // The ready-made scripts in tests/support/sessions/: "idle-signed-out",
    // "running", "paused", "error-banner".
    static QString samplePath(const QString& name);
    static QStringList sampleNames();
    // Every session made from now on shows its texts in `code` whatever its
    // script says (an empty code: as the script says). For drawing the same
    // views in each UI language.
    static void overrideUiLanguage(const QString& code);

    CaptionState& state() { return *m_state; }
    SettingsStore& settings() { return *m_settings; }
    FakeClock& clock() { return m_clock; }
    FakeSecretStore& secrets() { return m_secrets; }
    FakeCaptureSource& capture() { return *m_capture; }
    FakeTranscriber& transcriber() { return *m_transcriber; }
    // Not with a translator of the test's own.
    FakeChunkTranslator& translator() { return *m_translator; }
    // Not with "speechModels": "local".
    FakeSpeechModels& models() { return *m_models; }
    FakeCaptionSurfaces& surfaces() { return *m_surfaces; }
    FakeShellHooks& shell() { return *m_shell; }
    FakeSummaryCoordinator& summaries() { return *m_summaries; }
    // The one calendar provider of the session's calendar coordinator.
    FakeCalendarProvider& calendar() { return *m_calendar; }

    // Applies the session part of a script (everything but "preferences").
    void apply(const QJsonObject& script);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    FakeSecretStore m_secrets;
    std::unique_ptr<SessionTokenStore> m_tokens;
    FakeClock m_clock;
    FakeCaptureSource* m_capture = nullptr;
    FakeTranscriber* m_transcriber = nullptr;
    FakeChunkTranslator* m_translator = nullptr;
    FakeSpeechModels* m_models = nullptr;
    std::shared_ptr<FakeCaptionSurfaces> m_surfaces;
    std::shared_ptr<FakeShellHooks> m_shell;
    std::shared_ptr<FakeSummaryCoordinator> m_summaries;
    std::shared_ptr<FakeCalendarProvider> m_calendar;
    QString m_uiLanguageBefore; // put back on destruction
    std::unique_ptr<CaptionState> m_state;
};
