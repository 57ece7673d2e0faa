// The session's running parts put together on the session object: its start
// runs the engine, the capture and the level poll; its stop drains the engine,
// ends the poll and the activity token and still reaches the later
// end-of-session steps.
#include "session/lifecycle/SessionCore.h"

#include "pipeline/speech/TranscriptEvent.h"
#include "session/CaptionState.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionCore, TheSessionObjectStartsAndStopsThroughItsRunningParts)
{
    ScriptedSession session{QJsonObject{{QStringLiteral("signedIn"), true}}};
    CaptionState& state = session.state();
    int transcripts = 0;
    SessionLifecycle::CompletionHooks hooks;
    hooks.finalTranscript = [&](const SessionLifecycle::StoppedSession&) { ++transcripts; };
    state.core().setCompletionHooks(hooks);

    ASSERT_TRUE(state.start());
    EXPECT_TRUE(state.running());
    EXPECT_FALSE(state.start()); // already running
    EXPECT_TRUE(session.capture().isRunning());
    session.clock().advance(1.0);
    EXPECT_EQ(state.pollTick(), 4);
    EXPECT_TRUE(state.runtime().micPollTimer.isRunning());

    session.transcriber().deliver(TranscriptEvent::makeFinalized(QStringLiteral("hello there")));
    session.transcriber().lastEvents = {TranscriptEvent::makeFinalized(QStringLiteral("last words"))};
    state.stop();
    session.clock().advance(1.0);
    EXPECT_FALSE(state.running());
    EXPECT_FALSE(session.capture().isRunning());
    EXPECT_EQ(state.committedEn(), QStringLiteral("hello there last words"));
    EXPECT_EQ(state.pollTick(), 4);
    EXPECT_FALSE(state.runtime().micPollTimer.isRunning());
    EXPECT_EQ(transcripts, 1);
    EXPECT_FALSE(state.core().activity().held());
}

} // namespace
