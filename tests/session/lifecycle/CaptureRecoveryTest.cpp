// Capture kept on the default output across device changes and interruptions.
#include "session/lifecycle/CaptureRecovery.h"

#include "session/CaptionState.h"
#include "session/lifecycle/EngineRuns.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/lifecycle/LifecycleSession.h"


namespace {

struct RecoveryRunning : LifecycleSession {
    CaptureRecovery recovery{session.state(), lifecycle};
    RecoveryRunning() { startRunning(); }
};

// Three default-device changes 0.2 s apart count as one change. The clock stands 0.2 s after the
// last change with no restart yet, and by 0.6 s after it capture has been stopped once and started
// once.
TEST(CaptureRecovery, ThreeChangesInQuickSuccessionRestartCaptureOnce)
{
    RecoveryRunning r;
    ASSERT_EQ(r.capture().starts, 1);
    for (int i = 0; i < 3; ++i) {
        r.capture().onDefaultDeviceChanged();
        r.session.clock().advance(0.2);
    }
    EXPECT_EQ(r.capture().starts, 1); // 0.2 s after the last change
    // This brings the clock to 0.6 s after the last change, by which time the single coalesced
    // restart must have run.
    r.session.clock().advance(0.4);
    EXPECT_EQ(r.capture().starts, 2);
    EXPECT_EQ(r.capture().stops, 1);
    EXPECT_TRUE(r.capture().isRunning());
    EXPECT_EQ(r.state().status(), QStringLiteral("输出设备已切换，继续字幕"));
    EXPECT_FALSE(r.recovery.underWay());
    // A long wait afterwards shows that no second restart is left scheduled, and that only capture
    // is cycled while the transcriber is never stopped.
    r.session.clock().advance(5.0);
    EXPECT_EQ(r.capture().starts, 2);
    EXPECT_EQ(r.session.transcriber().stops, 0); // the engine keeps running
}

TEST(CaptureRecovery, ALostSoundServerIsAwaitedForAMinuteThenTheSessionStops)
{
    // Tries after 1 s, then waits of 2, 4, 5, 5, ... s: at 1, 3, 7, 12, 17, ..., 57 and 60 s.
    const QList<double> tries{1, 3, 7, 12, 17, 22, 27, 32, 37, 42, 47, 52, 57, 60};
    // Each case sets when the fake capture stops failing and whether the session should survive
    // the retries.
    struct Case {
        const char* name;
        double backAfter; // seconds until the server answers again; 0: never
        bool keepsRunning;
    };
    // 0.5 s comes before the first try at 1 s, so that try works. 5 s lets the tries at 1 and 3 s
    // fail and the one at 7 s work. 58 s lies between the tries at 57 and 60 s, so only the last
    // try works. "Never back" uses up all 14 tries.
    for (const Case& c : {Case{"back before the first try", 0.5, true}, Case{"back after 5 s", 5, true},
                          Case{"back after 58 s", 58, true}, Case{"never back", 0, false}}) {
        SCOPED_TRACE(c.name);
        RecoveryRunning r;
        // The fake is made to fail every start with an error text before the interruption is
        // reported, so each retry fails until failWith is cleared.
        r.capture().interrupted = true;
        r.capture().failWith = QStringLiteral("连接被拒绝");
        r.capture().onInterrupted(QStringLiteral("声音服务断开"));
        EXPECT_EQ(r.state().status(), QStringLiteral("正在等待声音服务器…"));
        EXPECT_FALSE(r.capture().isRunning());
        EXPECT_TRUE(r.recovery.underWay());
        // Counts the first start from startRunning. Each try time reached adds one.
        int expectedStarts = 1;
        bool back = false;
        // Steps of 1/8 s add up exactly.
        for (int step = 1; step <= 61 * 8 && r.state().running() && r.recovery.underWay(); ++step) {
            const double t = step / 8.0;
            // The failure is cleared before the advance that reaches backAfter, so the first try
            // at or after that time succeeds.
            if (c.backAfter > 0 && t >= c.backAfter && !back) {
                back = true;
                r.capture().failWith.reset();
            }
            r.session.clock().advance(0.125);
            if (tries.contains(t))
                ++expectedStarts;
            EXPECT_EQ(r.capture().starts, expectedStarts) << "at " << t << " s";
        }
        EXPECT_EQ(r.state().running(), c.keepsRunning);
        EXPECT_FALSE(r.recovery.underWay());
        if (c.keepsRunning) {
            EXPECT_TRUE(r.capture().isRunning());
            EXPECT_EQ(r.state().status(), QStringLiteral("音频已恢复"));
            EXPECT_EQ(r.state().errorBanner(), std::nullopt);
        } else {
            // A session that gives up has made its first start plus one start per try: 1 + 14 =
            // 15.
            EXPECT_EQ(r.capture().starts, 1 + tries.size());
            ASSERT_TRUE(r.state().errorBanner().has_value());
            EXPECT_EQ(r.state().errorBanner()->text, QStringLiteral("声音服务器没有恢复，无法继续捕获音频：连接被拒绝"));
            EXPECT_EQ(r.state().status(), QStringLiteral("声音服务器没有恢复，已停止"));
        }
        if (c.keepsRunning)
            EXPECT_EQ(r.session.transcriber().stops, 0); // the engine kept running
    }
}

// After a device change settles, capture is restarted, with one retry if that fails. When both
// fail, the session stops with a banner that carries the capture error.
TEST(CaptureRecovery, ADeviceChangeRetriesOnceThenStopsWithABanner)
{
    struct Case {
        const char* name;
        int failingStarts; // how many capture restarts fail
        bool keepsRunning;
    };
    for (const Case& c : {Case{"first try works", 0, true}, Case{"second try works", 1, true},
                          Case{"both fail", 2, false}}) {
        SCOPED_TRACE(c.name);
        RecoveryRunning r;
        r.capture().onDefaultDeviceChanged();
        // The failure is set before the 0.6 s advance, so the first restart after the change
        // settles fails.
        if (c.failingStarts > 0)
            r.capture().failWith = QStringLiteral("连接被拒绝");
        r.session.clock().advance(0.6);
        // Clearing the failure here lets the retry within the next second succeed.
        if (c.failingStarts == 1)
            r.capture().failWith.reset();
        r.session.clock().advance(1.0);
        EXPECT_EQ(r.state().running(), c.keepsRunning);
        if (c.keepsRunning) {
            EXPECT_EQ(r.state().status(), QStringLiteral("输出设备已切换，继续字幕"));
            EXPECT_EQ(r.state().errorBanner(), std::nullopt);
        } else {
            ASSERT_TRUE(r.state().errorBanner().has_value());
            EXPECT_EQ(r.state().errorBanner()->text, QStringLiteral("输出设备切换后无法继续捕获音频：连接被拒绝"));
            EXPECT_EQ(r.state().status(), QStringLiteral("音频设备切换失败，已停止"));
        }
        // The first start plus restarts: 0 failures gives 1 + 1 = 2, 1 failure gives 1 + 2 = 3,
        // and 2 failures is capped at 2 tries, which also gives 3.
        EXPECT_EQ(r.capture().starts, 1 + std::min(c.failingStarts + 1, 2));
    }
}

// A pending device change starts nothing if the session is paused before it settles, and a stop
// both ends recovery and cancels the change.
TEST(CaptureRecovery, NothingHappensWhenPausedOrStoppedBeforeTheChangeSettles)
{
    RecoveryRunning r;
    r.capture().onDefaultDeviceChanged();
    r.state().setPaused(true);
    r.session.clock().advance(2.0);
    EXPECT_EQ(r.capture().starts, 1);

    // The session is unpaused before the second change, so this half tests the stop alone.
    r.state().setPaused(false);
    r.capture().onDefaultDeviceChanged();
    r.lifecycle.stop(std::nullopt);
    EXPECT_FALSE(r.recovery.underWay());
    r.session.clock().advance(2.0);
    EXPECT_EQ(r.capture().starts, 1);
}

} // namespace
