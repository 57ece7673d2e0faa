// Which window has the keyboard while captions start, on a private X server
// with openbox and xcompmgr: a meeting's window (xlogo, another program) is
// active, the tray panel opens and takes the keyboard, and its start button
// starts captions. Showing the caption panel, closing the tray panel and
// placing the caption panel again never make the caption panel the active
// window (_NET_ACTIVE_WINDOW); only a click on it does. The notch kit's
// island, shown over the meeting, leaves the keyboard there too.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/QtScreenInfoSource.h"
#include "BrimwellKit/WindowClickFocus.h"
#include "session/CaptionState.h"
#include "shell/traypanel/MenuContent.h"
#include "shell/traypanel/TrayPanelHost.h"
#include "support/FakeTrayPanel.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"
#include "support/X11Probe.h"
#include "support/XServer.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/island/IslandNotchController.h"
#include "surfaces/panel/CaptionPanelController.h"
#include "surfaces/panel/CaptionPanelSurfaces.h"
#include "surfaces/panel/PanelScreens.h"
#include "support/NoAudioSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QWindow>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

XServer* server = nullptr;

std::string xprop(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xprop"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    server->run(argv, &out);
    return out;
}

// The window manager's active window (0 for none).
quint64 activeWindow()
{
    const std::string out = xprop({"-root", "_NET_ACTIVE_WINDOW"});
    const auto at = out.find("# ");
    return at == std::string::npos ? 0 : std::stoull(out.substr(at + 2), nullptr, 16);
}

std::string hex(quint64 id)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
    return text;
}

// The window manager has handled the caption panel's map and its state
// requests, which come after it (so any focus-on-map decision is made).
bool managedAbove(QWidget* window)
{
    return X11Probe::netWmStates(window).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

// The window manager has taken the window on (it writes WM_STATE when it does).
bool managed(QWidget* window)
{
    return xprop({"-id", std::to_string(window->winId()), "WM_STATE"}).find("Normal") != std::string::npos;
}

bool click(QWidget* widget, QPoint at)
{
    const QPoint global = widget->mapToGlobal(at);
    return X11Probe::click(global.x(), global.y());
}

struct Scene {
    Scene()
        : session(QJsonDocument::fromJson(R"({"preferences": {"uiLanguage": "zh-Hans", "captionSurface": "window",
                                          "captionSurfaceUserSelected": true}, "signedIn": true})")
                      .object())
        , controller(session.state(), std::make_unique<NoAudioSource>(), std::make_unique<QtPanelScreens>())
    {
        CaptionPanelSurfaces::install(session.state(), controller);
        content = new MenuContent(session.state(), inertTrayPanelServices(devices, captionWindow, revision));
        tray = std::make_unique<TrayPanelHost>(content, nullptr);
    }
    ~Scene()
    {
        if (meeting.state() != QProcess::NotRunning) {
            meeting.kill();
            meeting.waitForFinished();
        }
    }
    // Another program's window, active: the meeting the captions are for.
    bool startMeeting()
    {
        const quint64 before = activeWindow();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        meeting.setProcessEnvironment(env);
        meeting.start(QStringLiteral("xlogo"), {QStringLiteral("-geometry"), QStringLiteral("700x500+60+40")});
        if (!meeting.waitForStarted())
            return false;
        if (!waitUntil([&] { return activeWindow() != 0 && activeWindow() != before; }, 20s))
            return false;
        meetingWindow = activeWindow();
        return true;
    }
    CaptionKeyboardPanel* panel() const { return controller.panel(); }
    bool panelShown() const
    {
        return panel() && panel()->isVisible() && panel()->windowHandle() && panel()->windowHandle()->isExposed()
            && !controller.placing();
    }
    quint64 trayWindow() const { return tray->window()->winId(); }

    ScriptedSession session;
    CaptionPanelController controller;
    FakeOutputDevices devices;
    FakeCaptionWindow captionWindow;
    HotkeyDisplayRevision revision;
    MenuContent* content = nullptr;
    std::unique_ptr<TrayPanelHost> tray;
    QProcess meeting;
    quint64 meetingWindow = 0;
};

TEST(CaptionPanelFocusSystemTest, CaptionsStartedFromTheTrayPanelNeverTakeTheKeyboard)
{
    Scene scene;
    ASSERT_TRUE(scene.startMeeting()) << "no meeting window";

    // The tray panel opens with the keyboard.
    scene.tray->setPresented(true);
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == scene.trayWindow(); }, 20s))
        << hex(activeWindow()) << " instead of the tray panel " << hex(scene.trayWindow());
    const quint64 before = activeWindow();

    // Its start button starts captions; the caption panel comes up, placed.
    auto* start = scene.content->findChild<QAbstractButton*>(QStringLiteral("vt-menu-primary"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(click(start, start->rect().center()));
    ASSERT_TRUE(waitUntil([&] { return scene.session.state().running(); }, 20s));
    ASSERT_TRUE(waitUntil([&] { return scene.panelShown() && managedAbove(scene.panel()); }, 20s));
    EXPECT_EQ(hex(activeWindow()), hex(before)) << "the caption panel " << hex(scene.panel()->winId());

    // What the window manager is told: no input focus wanted, shown without a user time.
    const std::string hints = xprop({"-id", std::to_string(scene.panel()->winId()), "WM_HINTS", "_NET_WM_USER_TIME"});
    EXPECT_NE(hints.find("accepts input or input focus: False"), std::string::npos) << hints;
    EXPECT_NE(hints.find("_NET_WM_USER_TIME(CARDINAL) = 0"), std::string::npos) << hints;

    // The tray panel closes: the keyboard goes back to the meeting, not to the captions.
    ASSERT_TRUE(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}) == 0);
    ASSERT_TRUE(waitUntil([&] { return !scene.tray->window()->isVisible(); }, 20s));
    // The keyboard leaves the closed tray panel (for the window the manager falls back to).
    ASSERT_TRUE(waitUntil([&] { return activeWindow() != scene.trayWindow(); }, 20s));
    EXPECT_EQ(hex(activeWindow()), hex(scene.meetingWindow)) << "the caption panel " << hex(scene.panel()->winId());

    // Placed again, restyled and shown again: still the meeting.
    for (int round = 0; round < 2; ++round) {
        scene.controller.place(true);
        scene.controller.applyAppearance();
        scene.controller.show();
        ASSERT_TRUE(waitUntil([&] { return scene.panelShown() && managedAbove(scene.panel()); }, 20s));
        EXPECT_EQ(hex(activeWindow()), hex(scene.meetingWindow)) << "round " << round;
    }

    // A click on the captions gives them the keyboard.
    ASSERT_TRUE(click(scene.panel(), QPoint(scene.panel()->width() / 3, scene.panel()->height() / 2)));
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == scene.panel()->winId(); }, 20s))
        << hex(activeWindow()) << " instead of the caption panel " << hex(scene.panel()->winId());
    EXPECT_TRUE(waitUntil([&] { return scene.panel()->isActiveWindow(); }, 20s));

    // A click back on the meeting takes it away again, and a placement leaves it there.
    ASSERT_TRUE(X11Probe::click(80, 60));
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == scene.meetingWindow; }, 20s)) << hex(activeWindow());
    scene.controller.place(true);
    scene.controller.show();
    ASSERT_TRUE(waitUntil([&] { return scene.panelShown(); }, 20s));
    EXPECT_TRUE(waitUntil([&] { return managedAbove(scene.panel()); }, 20s));
    EXPECT_EQ(hex(activeWindow()), hex(scene.meetingWindow));
}

// The island drawn by the notch kit: shown and synced again over the meeting,
// it leaves the keyboard where it was.
TEST(CaptionPanelFocusSystemTest, TheIslandShowsWithoutTakingTheKeyboard)
{
    ScriptedSession session(QJsonDocument::fromJson(R"({"preferences": {"uiLanguage": "zh-Hans",
        "captionSurface": "island", "captionSurfaceUserSelected": true}, "signedIn": true, "state": "running",
        "chunks": [{"en": "Good morning, everyone.", "zh": "大家早上好。", "complete": true}]})")
                                .object());
    IslandNotchController island(session.state(), QtScreenInfoSource::shared(), session.clock());
    Scene scene;
    ASSERT_TRUE(scene.startMeeting()) << "no meeting window";

    island.setVisible(true);
    island.sync(true);
    session.clock().advance(0.4);
    session.clock().advance(0.56);
    auto panel = [&]() -> BrimwellPanel* {
        Brimwell* notch = island.notch();
        return notch && notch->window() ? dynamic_cast<BrimwellPanel*>(notch->window()->widget()) : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return panel() && panel()->isVisible() && managed(panel()); }, 20s));
    island.sync(true);
    session.clock().advance(0.56);
    EXPECT_EQ(hex(activeWindow()), hex(scene.meetingWindow)) << "the island " << hex(panel()->winId());

    // The manager was told so: no input focus wanted until a click.
    EXPECT_TRUE(WindowClickFocus::of(panel()) && WindowClickFocus::of(panel())->refusesFocus());
    const std::string hints = xprop({"-id", std::to_string(panel()->winId()), "WM_HINTS", "WM_PROTOCOLS"});
    EXPECT_NE(hints.find("accepts input or input focus: False"), std::string::npos) << hints;
    EXPECT_EQ(hints.find("WM_TAKE_FOCUS"), std::string::npos) << hints;
    island.hide();
    session.clock().advance(1);
}

} // namespace

int main(int argc, char** argv)
{
    return XServer::runTests(
        argc, argv,
        [](XServer& x) {
            server = &x;
            return x.startWindowManager() && x.startCompositor();
        },
        "1280x800x24");
}
