#pragma once
// What the caption-flow tests share: a scripted session (fakes, FakeClock) in
// Simplified Chinese and signed in, started through the session object, with
// the engine's events, the chunk timer and the translator's answers at hand.
#include "session/CaptionState.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

struct FlowSession {
    static QJsonObject script(bool direct = false)
    {
        return QJsonObject{{QStringLiteral("preferences"),
                            QJsonObject{{QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans")},
                                        {QStringLiteral("useProxy"), !direct}}},
                           {QStringLiteral("signedIn"), true}};
    }

    explicit FlowSession(bool direct = false)
        : session(script(direct))
    {
    }

    ScriptedSession session;
    CaptionState& state() { return session.state(); }
    FakeChunkTranslator& translator() { return session.translator(); }
    FakeTranscriber& engine() { return session.transcriber(); }
    FakeClock& clock() { return session.clock(); }

    void start()
    {
        ASSERT_TRUE(state().start());
        settle();
        ASSERT_TRUE(state().running());
    }
    // Results are applied in events of their own.
    static void settle() { QCoreApplication::processEvents(); }

    void hear(const QString& text) { engine().deliver(TranscriptEvent::makeVolatile(text)); }
    void final(const QString& text) { engine().deliver(TranscriptEvent::makeFinalized(text)); }
    // Lets `seconds` pass in steps of the chunk timer (each step one tick).
    void run(double seconds)
    {
        for (double t = 0; t < seconds - 1e-9; t += 0.2) {
            clock().advance(0.2);
            settle();
        }
    }
    void answer(qsizetype request, const QString& translation)
    {
        translator().finish(request, translation);
        settle();
    }
    void failRequest(qsizetype request)
    {
        translator().finish(request, std::nullopt);
        settle();
    }

    QStringList sources()
    {
        QStringList out;
        for (const CaptionChunk& chunk : state().chunks())
            out.append(chunk.en);
        return out;
    }
    const CaptionChunk& chunk(qsizetype i) { return state().chunks().at(i); }
};
