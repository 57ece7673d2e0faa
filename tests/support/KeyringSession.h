#pragma once
// A session object signed in through the loopback stub service, with its token
// in a real keyring (Secret Service on a private bus), all in a temporary home;
// the capture, speech, translation, model and calendar parts are fakes. The
// sign-in system tests derive their fixture from it and add what they drive
// (a window, a browser opener).
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "session/SessionTestEnvironment.h"
#include "session/SessionTokenStore.h"
#include "session/lifecycle/ActivityToken.h"
#include "support/FakeCalendarProvider.h"
#include "support/FakeCaptureSource.h"
#include "support/FakeChunkTranslator.h"
#include "support/FakeClock.h"
#include "support/FakeSpeechModels.h"
#include "support/FakeTranscriber.h"
#include "support/SecretServiceSession.h"
#include "support/StubServer.h"
#include "support/TempHome.h"

#include <QDBusConnection>
#include <memory>

class KeyringSession {
protected:
    // Starts the keyring and makes the session object (UI language zh-Hans);
    // false when the keyring does not start (secrets.error() says why).
    bool startSession()
    {
        if (!secrets.start())
            return false;
        settings.setValue(QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans"));
        CaptionServices services;
        services.settings = &settings;
        services.tokens = &tokens;
        services.clock = &clock;
        services.capture = std::make_unique<FakeCaptureSource>();
        services.transcriber = std::make_unique<FakeTranscriber>();
        services.translator = std::make_unique<FakeChunkTranslator>();
        services.models = std::make_unique<FakeSpeechModels>();
        services.activity = std::make_unique<ActivityToken>(QDBusConnection(QStringLiteral("no-bus-in-tests")));
        services.calendarProviders = {std::make_shared<FakeCalendarProvider>()};
        state = std::make_unique<CaptionState>(std::move(services));
        return true;
    }

    TempHome home;
    SecretServiceSession secrets; // after the TempHome: the keyring lives in it
    StubServer stub;
    ScopedEnv serviceUrl{"VANTOREL_TEST_SERVICE_URL", stub.baseUrl().toUtf8()};
    SettingsStore settings{home.configHome() + QStringLiteral("/vantorel/settings.json")};
    SessionTokenStore tokens{SecretStore::system()};
    FakeClock clock;
    std::unique_ptr<CaptionState> state;
};
