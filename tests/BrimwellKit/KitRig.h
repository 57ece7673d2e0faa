#pragma once
// What the kit's tests share: two screens (eDP-1 with a 188 x 32 housing,
// HDMI-1 without), a fake clock, stand-in panels (or real ones on the offscreen
// platform), and a way to run an operation to its end on the clock.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/NotchContentView.h"
#include "support/FakeBrimwellWindow.h"
#include "support/FakeClock.h"
#include "support/FakeScreenInfoSource.h"
#include "support/StartedTask.h"

#include <gtest/gtest.h>

class KitRig : public ::testing::Test {
protected:
    KitRig() { screens.list = {edp, hdmi}; }

    BrimwellServices services(bool realPanels = false)
    {
        BrimwellServices s;
        s.screens = &screens;
        s.sleep = [this](std::chrono::milliseconds d) { return clock.sleepFor(d); };
        if (!realPanels)
            s.windows = windows.factory();
        return s;
    }

    // Runs an operation to its end on the fake clock.
    void settle(QCoro::Task<> task, double seconds = 0.4)
    {
        StartedTask<> call(std::move(task));
        clock.advance(seconds);
        ASSERT_TRUE(call.done());
    }

    // The drawn content of a presenter's real panel, its animations finished.
    static NotchContentView* contentOf(const Brimwell& presenter)
    {
        auto* panel = presenter.window() ? dynamic_cast<BrimwellPanel*>(presenter.window()->widget()) : nullptr;
        if (!panel)
            return nullptr;
        panel->content()->finishAnimations();
        return panel->content();
    }

    FakeScreenInfoSource screens;
    FakeBrimwellWindows windows;
    FakeClock clock;
    const ScreenInfo edp = FakeScreenInfoSource::notched("eDP-1", QRectF(0, 0, 1512, 982), 188, 32);
    const ScreenInfo hdmi = FakeScreenInfoSource::plain("HDMI-1", QRectF(1512, -98, 1920, 1080));
};
