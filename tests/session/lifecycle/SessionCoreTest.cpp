// The session's running parts put together: a start runs the level poll, a stop
// ends it and still reaches the later end-of-session steps.
#include "session/lifecycle/SessionCore.h"

#include "session/CaptionState.h"
#include "support/QtPrinters.h"
#include "support/ScriptedSession.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionCore, AStartedSessionPollsTheMeterUntilItsEnd)
{
    ScriptedSession session{QJsonObject{{QStringLiteral("signedIn"), true}}};
    SessionCore core(session.state(),
                     std::make_unique<ActivityToken>(QDBusConnection(QStringLiteral("no-bus-in-this-test"))));
    int transcripts = 0;
    SessionLifecycle::CompletionHooks hooks;
    hooks.finalTranscript = [&](const SessionLifecycle::StoppedSession&) { ++transcripts; };
    core.setCompletionHooks(hooks);

    ASSERT_TRUE(core.start());
    session.clock().advance(1.0);
    EXPECT_EQ(session.state().pollTick(), 4);
    EXPECT_TRUE(session.state().runtime().micPollTimer.isRunning());

    core.stop(std::nullopt);
    session.clock().advance(1.0);
    EXPECT_EQ(session.state().pollTick(), 4);
    EXPECT_FALSE(session.state().runtime().micPollTimer.isRunning());
    EXPECT_EQ(transcripts, 1);
    EXPECT_FALSE(core.activity().held());
}

} // namespace
