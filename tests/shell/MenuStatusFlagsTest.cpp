// The tray status, its text and tooltip from the session's flags.
#include "foundation/L10n.h"
#include "shell/MenuStatusFlags.h"

#include <gtest/gtest.h>

namespace {
// One row of the table: the flags set, the status they must give, and the Chinese and English
// label; a null English label means that row checks Chinese only.
struct Case {
    const char* name;
    MenuStatusFlags flags;
    CaptionMenuStatus status;
    const char* zh;
    const char* en;
};

// A running session with no other flag set; most rows start from it and add flags to test which
// one wins.
MenuStatusFlags running() { MenuStatusFlags f; f.running = true; return f; }

// The rows pin down which flag wins: paused while resuming reads as starting, the stall message
// beats silence, and a stall or pause without running reads as stopped.
const Case cases[] = {
    {"idle", {}, CaptionMenuStatus::idle, "已停止", "Stopped"},
    {"starting", [] { MenuStatusFlags f; f.starting = true; return f; }(), CaptionMenuStatus::starting, "启动中…", nullptr},
    {"running and paused while resuming",
     [] { auto f = running(); f.paused = true; f.resuming = true; return f; }(), CaptionMenuStatus::starting,
     "启动中…", nullptr},
    {"switching the meeting language",
     [] { auto f = running(); f.switchingMeetingLanguage = true; return f; }(), CaptionMenuStatus::starting,
     "启动中…", nullptr},
    {"paused but not running", [] { MenuStatusFlags f; f.paused = true; return f; }(), CaptionMenuStatus::idle,
     "已停止", nullptr},
    {"running", running(), CaptionMenuStatus::running, "正在听…", "Listening…"},
    {"paused", [] { auto f = running(); f.paused = true; f.translationPaused = true; return f; }(),
     CaptionMenuStatus::paused, "已暂停", nullptr},
    {"translation paused", [] { auto f = running(); f.translationPaused = true; return f; }(),
     CaptionMenuStatus::translationPaused, "翻译已暂停", "Translation paused"},
    {"silent", [] { auto f = running(); f.silentTooLong = true; return f; }(), CaptionMenuStatus::running,
     "没听到声音", "No sound heard"},
    {"stalled and silent: stalled wins",
     [] { auto f = running(); f.silentTooLong = true; f.audioStalled = true; return f; }(),
     CaptionMenuStatus::running, "音频输入停止了：检查输出设备是否被拔掉",
     "Audio input stopped: check whether the output device was unplugged"},
    {"stalled while idle reads idle", [] { MenuStatusFlags f; f.audioStalled = true; return f; }(),
     CaptionMenuStatus::idle, "已停止", nullptr},
};

// Puts the UI language back to zh-Hans when the test ends, including when an assertion fails
// partway through the loop.
class LanguageRestore {
public:
    ~LanguageRestore() { L10n::setUiLanguage(QStringLiteral("zh-Hans")); }
};
} // namespace

TEST(MenuStatusFlags, StatusLabelAndToolTipFollowTheFlags)
{
    LanguageRestore restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, because the row before may have switched to English.
        L10n::setUiLanguage(QStringLiteral("zh-Hans"));
        EXPECT_EQ(c.flags.status(), c.status);
        EXPECT_EQ(c.flags.label(), QString::fromUtf8(c.zh));
        // The tooltip is the program's caption name, a middle dot, then the same label, in the
        // current UI language.
        EXPECT_EQ(c.flags.toolTip(), QStringLiteral("Vantorel 字幕 \u00b7 ") + QString::fromUtf8(c.zh));
        if (c.en) {
            L10n::setUiLanguage(QStringLiteral("en"));
            EXPECT_EQ(c.flags.label(), QString::fromUtf8(c.en));
            EXPECT_EQ(c.flags.toolTip(), QStringLiteral("Vantorel Captions \u00b7 ") + QString::fromUtf8(c.en));
        }
    }
}
