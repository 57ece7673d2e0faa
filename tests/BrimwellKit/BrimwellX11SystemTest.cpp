// The real panel on a private X server with two monitors (eDP-1 1512x982 and
// HDMI-1 1920x1080 to its right): placement, window states, the screen kept
// across a monitor's removal, and clicks beside the drawn outline reaching the
// window beneath. This binary has its own main: the server must run before the
// xcb QApplication starts.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/NotchContentView.h"
#include "BrimwellKit/QtScreenInfoSource.h"
#include "support/FakeClock.h"
#include "support/StartedTask.h"
#include "support/WaitUntil.h"
#include "support/X11Probe.h"
#include "support/XServer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>



namespace {

XServer* server = nullptr;

std::optional<ScreenInfo> screenNamed(const QString& name)
{
    for (const ScreenInfo& s : QtScreenInfoSource::shared().screens()) {
        if (s.name == name)
            return s;
    }
    return std::nullopt;
}



class FixedContent final : public QWidget {
public:
    int presses = 0;
    QSize sizeHint() const override { return {300, 80}; }

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class BrimwellX11Test : public ::testing::Test {
protected:
    std::unique_ptr<Brimwell> make(FixedContent** content = nullptr)
    {
        BrimwellServices s;
        s.sleep = [this](std::chrono::milliseconds d) { return clock.sleepFor(d); };
        return std::make_unique<Brimwell>(
            BrimwellHoverBehavior(), BrimwellStyle::automatic(),
            [content] {
                auto* w = new FixedContent;
                if (content)
                    *content = w;
                return w;
            },
            s);
    }

    void settle(QCoro::Task<> task)
    {
        StartedTask<> call(std::move(task));
        clock.advance(0.4);
        ASSERT_TRUE(call.done());
    }

    static BrimwellPanel* panelOf(const Brimwell& p)
    {
        return p.window() ? dynamic_cast<BrimwellPanel*>(p.window()->widget()) : nullptr;
    }

    FakeClock clock;
};

TEST_F(BrimwellX11Test, ExpandOnTheSecondMonitorThenLoseIt)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    const auto hdmi = screenNamed("HDMI-1");
    ASSERT_TRUE(hdmi);
    auto p = make();
    p->fallbackScreen = [] { return screenNamed("eDP-1"); };
    settle(p->expand(*hdmi));
    BrimwellPanel* panel = panelOf(*p);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible() && panel->windowHandle()->isExposed(); }));
    // Half of HDMI-1 (1920 x 1080 at 1512, 0), at its top centre.
    EXPECT_EQ(panel->geometry(), QRect(1512 + 480, 0, 960, 540));
    EXPECT_EQ(panel->screenName(), "HDMI-1");
    // The window manager sets the states some time after the map.
    QStringList states;
    waitUntil([&] {
        states = X11Probe::netWmStates(panel);
        return states.contains("_NET_WM_STATE_ABOVE") && states.contains("_NET_WM_STATE_STICKY")
            && states.contains("_NET_WM_STATE_SKIP_TASKBAR");
    });
    EXPECT_TRUE(states.contains("_NET_WM_STATE_ABOVE")) << states.join(' ').toStdString();
    EXPECT_TRUE(states.contains("_NET_WM_STATE_STICKY")) << states.join(' ').toStdString();
    EXPECT_TRUE(states.contains("_NET_WM_STATE_SKIP_TASKBAR"));

    // HDMI-1 goes: the panel is rebuilt on the fallback, shown at once.
    ASSERT_TRUE(server->run({"xrandr", "--delmonitor", "HDMI-1"}));
    // Qt moves the old window to the remaining screen on its own before the kit
    // rebuilds it: wait for the kit's own choice of screen.
    const auto edp = screenNamed("eDP-1");
    ASSERT_TRUE(edp);
    ASSERT_TRUE(waitUntil([&] {
        return p->targetScreenID() == edp->id && panelOf(*p) && panelOf(*p)->screenName() == "eDP-1";
    }));
    panel = panelOf(*p);
    EXPECT_EQ(panel->geometry(), QRect(378, 0, 756, 491));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(p->state(), BrimwellState::Expanded);
    EXPECT_EQ(p->targetScreenID(), screenNamed("eDP-1")->id);

    ASSERT_TRUE(server->run({"xrandr", "--setmonitor", "HDMI-1", "1920/500x1080/280+1512+0", "none"}));
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::screens().size() == 2; }));
    settle(p->hide());
}

TEST_F(BrimwellX11Test, ClicksBesideTheOutlineReachTheWindowBeneath)
{
    PressTarget beneath;
    beneath.setGeometry(0, 0, 1512, 982);
    beneath.show();
    ASSERT_TRUE(waitUntil([&] { return beneath.windowHandle() && beneath.windowHandle()->isExposed(); }));

    FixedContent* content = nullptr;
    auto p = make(&content);
    settle(p->expand(*screenNamed("eDP-1")));
    BrimwellPanel* panel = panelOf(*p);
    ASSERT_TRUE(panel);
    ASSERT_TRUE(waitUntil([&] { return panel->windowHandle()->isExposed(); }));
    panel->content()->finishAnimations();
    // eDP-1 has no housing here: a floating panel 330 x 103 at the top centre (x 756).
    const QRectF drawn = panel->content()->outlinePath().boundingRect();
    EXPECT_EQ(drawn, QRectF(756 - 378 - 165, 0, 330, 103));
    QApplication::processEvents();

    ASSERT_TRUE(X11Probe::click(756, 103 + 20)); // just below the drawn panel, inside its window
    EXPECT_TRUE(waitUntil([&] { return beneath.presses == 1; }));
    ASSERT_TRUE(X11Probe::click(756, 50));       // on the content
    EXPECT_TRUE(waitUntil([&] { return content->presses == 1; }));
    EXPECT_EQ(beneath.presses, 1);
    settle(p->hide());
}

} // namespace

int main(int argc, char** argv)
{
    return XServer::runTests(argc, argv, [](XServer& x) {
        qunsetenv("VANTOREL_SIMULATED_NOTCH");
        server = &x;
        return x.run({"xrandr", "--setmonitor", "eDP-1", "1512/300x982/190+0+0", "screen"})
            && x.run({"xrandr", "--setmonitor", "HDMI-1", "1920/500x1080/280+1512+0", "none"});
    });
}
