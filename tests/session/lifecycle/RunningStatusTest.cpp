// The running status and the warnings it leaves readable: the rule on its
// own, then a session on FakeClock whose translations complete while the
// decoder's warning is shown.
#include "session/lifecycle/RunningStatus.h"

#include "foundation/L10n.h"
#include "session/chunks/FlowSession.h"

namespace {

const QString skipped = QStringLiteral("解码跟不上，已跳过 2.5 秒音频");

TEST(RunningStatus, AWarningIsReplacedOnlyOnceItWasShownFiveSeconds)
{
    struct Case {
        const char* what;
        QString shown;
        RunningStatus::Warning warning;
        double now;
        bool mayReplace;
    };
    const Case cases[] = {
        {"no warning", QStringLiteral("启动中…"), {}, 100.0, true},
        {"just shown", skipped, {skipped, 100.0}, 100.0, false},
        {"shown 4.9 s", skipped, {skipped, 100.0}, 104.9, false},
        {"shown 5 s", skipped, {skipped, 100.0}, 105.0, true},
        {"shown longer", skipped, {skipped, 100.0}, 160.0, true},
        {"replaced by another status", QStringLiteral("请求太频繁，稍等片刻"), {skipped, 100.0}, 101.0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunningStatus::mayReplace(c.shown, c.warning, c.now), c.mayReplace) << c.what;
}

// A running session with three translations under way, and the decoder's
// warning on the status line.
struct Warned : FlowSession {
    Warned()
    {
        start();
        for (const char* sentence : {"The first point is about the budget.", "The second point is about hiring.",
                                     "The third point is about the roadmap."}) {
            final(QString::fromUtf8(sentence));
            run(0.4);
        }
        EXPECT_EQ(translator().requests.size(), 3);
        engine().deliver(TranscriptEvent::makeAudioSkipped(2.5));
        EXPECT_EQ(state().status(), skipped);
    }
};

TEST(RunningStatus, CompletedTranslationsLeaveTheDecoderWarningForFiveSeconds)
{
    Warned f;
    const QString running = L10n::tr(QStringLiteral("字幕运行中"));
    f.run(1.0);
    f.answer(0, QStringLiteral("第一点是预算。"));
    EXPECT_EQ(f.state().status(), skipped);
    f.run(3.8);
    f.clock().advance(0.1); // 4.9 s after the warning
    f.answer(1, QStringLiteral("第二点是招聘。"));
    EXPECT_EQ(f.state().status(), skipped);
    EXPECT_TRUE(f.chunk(1).translationComplete);

    f.clock().advance(0.2);
    f.answer(2, QStringLiteral("第三点是路线图。"));
    EXPECT_EQ(f.state().status(), running);
}

TEST(RunningStatus, ALaterWarningOrAStopReplacesTheDecoderWarningAtOnce)
{
    {
        Warned f;
        const QString server = QStringLiteral("翻译服务错误 503");
        f.translator().onStatus(server);
        EXPECT_EQ(f.state().status(), server);
        // The running status replaces the later one as before.
        f.run(1.0);
        f.answer(0, QStringLiteral("第一点是预算。"));
        EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("字幕运行中")));
    }
    {
        Warned f;
        f.state().stop(L10n::tr(QStringLiteral("已停止")));
        FlowSession::settle();
        EXPECT_EQ(f.state().status(), L10n::tr(QStringLiteral("已停止")));
    }
}

} // namespace
