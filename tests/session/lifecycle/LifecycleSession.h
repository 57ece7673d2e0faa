#pragma once
// What the lifecycle tests share: a scripted session (fakes, FakeClock) in
// Simplified Chinese and signed in, with the start and stop of a session on it.
#include "session/CaptionState.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

struct LifecycleSession {
    static QJsonObject script(const QString& surface = QStringLiteral("island"))
    {
        return QJsonObject{{QStringLiteral("preferences"),
                            QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")},
                                        {QStringLiteral("captionSurface"), surface}}},
                           {QStringLiteral("signedIn"), true}};
    }

    ScriptedSession session{script()};
    SessionLifecycle lifecycle{session.state()};
    CaptionState& state() { return session.state(); }
    SessionRuntime& runtime() { return session.state().runtime(); }
    FakeTranscriber& engine() { return session.transcriber(); }
    FakeCaptureSource& capture() { return session.capture(); }

    // Starts a session that the fakes let run at once.
    void startRunning()
    {
        EXPECT_TRUE(lifecycle.start());
        EXPECT_TRUE(state().running());
    }
};
