// Capture kept on the default output across device changes and interruptions.
#include "session/lifecycle/CaptureRecovery.h"

#include "session/CaptionState.h"
#include "session/lifecycle/EngineRuns.h"
#include "session/lifecycle/SessionLifecycle.h"
#include "session/lifecycle/LifecycleSession.h"

namespace {

struct Running : LifecycleSession {
    CaptureRecovery recovery{session.state(), lifecycle};
    Running() { startRunning(); }
};

TEST(CaptureRecovery, ThreeChangesInQuickSuccessionRestartCaptureOnce)
{
    Running r;
    ASSERT_EQ(r.capture().starts, 1);
    for (int i = 0; i < 3; ++i) {
        r.capture().onDefaultDeviceChanged();
        r.session.clock().advance(0.2);
    }
    EXPECT_EQ(r.capture().starts, 1); // 0.2 s after the last change
    r.session.clock().advance(0.4);
    EXPECT_EQ(r.capture().starts, 2);
    EXPECT_EQ(r.capture().stops, 1);
    EXPECT_TRUE(r.capture().isRunning());
    EXPECT_EQ(r.state().status(), QStringLiteral("输出设备已切换，继续字幕"));
    EXPECT_FALSE(r.recovery.underWay());
    r.session.clock().advance(5.0);
    EXPECT_EQ(r.capture().starts, 2);
    EXPECT_EQ(r.session.transcriber().stops, 0); // the engine keeps running
}

TEST(CaptureRecovery, AnInterruptionRetriesOnceThenStopsWithABanner)
{
    struct Case {
        const char* name;
        int failingStarts; // how many capture restarts fail
        bool keepsRunning;
    };
    for (const Case& c : {Case{"first try works", 0, true}, Case{"second try works", 1, true},
                          Case{"both fail", 2, false}}) {
        SCOPED_TRACE(c.name);
        Running r;
        r.capture().interrupted = true;
        r.capture().onInterrupted(QStringLiteral("声音服务断开"));
        if (c.failingStarts > 0)
            r.capture().failWith = QStringLiteral("连接被拒绝");
        r.session.clock().advance(0.6);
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
        EXPECT_EQ(r.capture().starts, 1 + std::min(c.failingStarts + 1, 2));
    }
}

TEST(CaptureRecovery, NothingHappensWhenPausedOrStoppedBeforeTheChangeSettles)
{
    Running r;
    r.capture().onDefaultDeviceChanged();
    r.state().setPaused(true);
    r.session.clock().advance(2.0);
    EXPECT_EQ(r.capture().starts, 1);

    r.state().setPaused(false);
    r.capture().onDefaultDeviceChanged();
    r.lifecycle.stop(std::nullopt);
    EXPECT_FALSE(r.recovery.underWay());
    r.session.clock().advance(2.0);
    EXPECT_EQ(r.capture().starts, 1);
}

} // namespace
