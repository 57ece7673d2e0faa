// The desktop caption panel on a real X server (Xvfb 1440x900 with openbox)
// and a private sound server: window-manager states, the window of the
// process that really plays (vt-fake-player) found through the sound server's
// streams and the EWMH stacking list, and user moves told apart from our own
// placements and the window manager's.
#include "BrimwellKit/ScreenCoordinates.h"
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "support/PulseServer.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "support/TestProcess.h"
#include "support/ToolPath.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"
#include "surfaces/FakePlayer.h"
#include "surfaces/panel/CaptionPanelController.h"
#include "surfaces/panel/SystemAudioSourceWindow.h"

#include <QApplication>
#include <QJsonDocument>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

XServer* server = nullptr;

std::string windowState(QWidget* window)
{
    std::string out;
    server->run({"xprop", "-id", std::to_string(window->winId()), "_NET_WM_STATE", "_NET_WM_DESKTOP"}, &out);
    return out;
}

double referenceHeight()
{
    return QtPanelScreens().referenceHeight();
}

// A frame of the source provider in Qt's coordinates.
QRect inQt(const QRectF& bottomLeft)
{
    return ScreenCoordinates::toQt(bottomLeft, referenceHeight()).toRect();
}

struct Scene {
    Scene()
        : session(QJsonDocument::fromJson(R"({"preferences": {"uiLanguage": "zh-Hans", "captionSurface": "window",
                                          "captionSurfaceUserSelected": true}, "signedIn": true, "state": "running"})")
                      .object())
    {
        pulseStarted = pulse.start();
        controller = std::make_unique<CaptionPanelController>(
            session.state(), SystemAudioSourceWindow::create(&referenceHeight), std::make_unique<QtPanelScreens>());
    }
    bool userAdjusted() { return session.settings().boolean(QStringLiteral("captionUserAdjusted")).value_or(false); }
    // A vt-fake-player process whose client area is `client`.
    std::unique_ptr<FakePlayer> player(const QRect& client)
    {
        auto player = std::make_unique<FakePlayer>();
        if (!player->start(pulse, client)) {
            ADD_FAILURE() << player->errorText().toStdString();
            return nullptr;
        }
        return player;
    }
    bool settled()
    {
        CaptionKeyboardPanel* panel = controller->panel();
        return panel && panel->windowHandle() && panel->windowHandle()->isExposed() && !controller->placing();
    }
    // Whether the medium panel sits centred over `source`, 16 above its bottom.
    bool sitsAbove(const QRect& source)
    {
        const QRect panel = controller->panel()->geometry();
        return panel.size() == QSize(720, 220) && std::abs(panel.center().x() - source.center().x()) <= 2
            && std::abs(panel.bottom() - (source.bottom() - 16)) <= 2;
    }
    // The source window's frame (Qt coordinates) as a fresh lookup sees it now.
    std::optional<QRect> sourceNow()
    {
        const auto frame = lookup->frontWindowFrame(lookup->audioOutputPIDs());
        return frame ? std::optional<QRect>(inQt(*frame)) : std::nullopt;
    }

    PulseServer pulse;
    bool pulseStarted = false;
    ScriptedSession session;
    std::unique_ptr<CaptionPanelController> controller;
    std::unique_ptr<AudioSourceWindow> lookup = SystemAudioSourceWindow::create(&referenceHeight);
};

TEST(CaptionPanelSystemTest, PanelIsAboveOnEveryDesktopAndSitsOverTheFrontPlayer)
{
    Scene scene;
    ASSERT_TRUE(scene.pulseStarted) << scene.pulse.errorText().toStdString();
    const QRect client(120, 40, 1200, 800);
    auto player = scene.player(client);
    ASSERT_TRUE(player);
    scene.controller->show();
    ASSERT_TRUE(waitUntil([&] { return scene.settled(); }, std::chrono::seconds(5)));
    ASSERT_TRUE(waitUntil([&] {
        const std::string state = windowState(scene.controller->panel());
        return state.find("_NET_WM_STATE_ABOVE") != std::string::npos
            && (state.find("_NET_WM_STATE_STICKY") != std::string::npos // or, in openbox, every desktop
                || state.find("_NET_WM_DESKTOP(CARDINAL) = 4294967295") != std::string::npos);
    })) << windowState(scene.controller->panel());

    ASSERT_TRUE(waitUntil([&] { return scene.sourceNow().has_value(); }));
    scene.controller->place(true);
    ASSERT_TRUE(scene.controller->lastSourceFrame().has_value());
    ASSERT_TRUE(waitUntil([&] { return !scene.controller->placing(); })); // the glide ends
    // The source is the player's outer frame: its client area plus the decoration.
    const QRect source = inQt(*scene.controller->lastSourceFrame());
    EXPECT_TRUE(source.contains(client)) << source.x() << "," << source.y() << " " << source.width() << "x"
                                         << source.height();
    EXPECT_LT(source.width(), client.width() + 40);
    // The manager's answers to the glide's steps may still be on their way.
    EXPECT_TRUE(waitUntil([&] { return scene.sitsAbove(source); }));
    const QRect panel = scene.controller->panel()->geometry();
    EXPECT_EQ(panel.width(), 720);
    EXPECT_EQ(panel.height(), 220);
    EXPECT_NEAR(panel.center().x(), source.center().x(), 2);
    EXPECT_NEAR(panel.bottom(), source.bottom() - 16, 2);
    EXPECT_FALSE(scene.userAdjusted());

    // A second player's window, mapped in front, becomes the source.
    const QRect frontClient(300, 100, 800, 600);
    auto front = scene.player(frontClient);
    ASSERT_TRUE(front);
    ASSERT_TRUE(waitUntil([&] { return scene.sourceNow() && scene.sourceNow()->width() < 1000; }));
    scene.controller->place(true);
    ASSERT_TRUE(scene.controller->lastSourceFrame() && scene.controller->lastSourceFrame()->width() < 1000);
    ASSERT_TRUE(waitUntil([&] { return !scene.controller->placing(); }));
    const QRect frontSource = inQt(*scene.controller->lastSourceFrame());
    EXPECT_TRUE(frontSource.contains(frontClient));
    EXPECT_TRUE(waitUntil([&] { return scene.sitsAbove(frontSource); }));
    EXPECT_NEAR(scene.controller->panel()->geometry().center().x(), frontSource.center().x(), 2);
    EXPECT_FALSE(scene.userAdjusted());
}

// A process that is not playing has no say, however far in front its window is.
TEST(CaptionPanelSystemTest, APausedPlayersWindowIsNoSource)
{
    Scene scene;
    ASSERT_TRUE(scene.pulseStarted) << scene.pulse.errorText().toStdString();
    const QRect client(120, 40, 1200, 800);
    auto playing = scene.player(client);
    ASSERT_TRUE(playing);
    FakePlayer paused;
    ASSERT_TRUE(paused.start(scene.pulse, QRect(300, 100, 800, 600), {QStringLiteral("--paused")}))
        << paused.errorText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return scene.sourceNow().has_value(); }));
    EXPECT_TRUE(scene.sourceNow()->contains(client));
}

// The tool a person runs to see the same: the playing processes, the source
// window and the panel per width level.
TEST(CaptionPanelSystemTest, AudioSourceToolReportsThePlayerAndThePanel)
{
    Scene scene;
    ASSERT_TRUE(scene.pulseStarted) << scene.pulse.errorText().toStdString();
    const QRect client(120, 40, 1200, 800);
    auto player = scene.player(client);
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitUntil([&] { return scene.sourceNow().has_value(); }));
    const QRect source = *scene.sourceNow();

    QProcessEnvironment env = toolEnvironment(scene.pulse.environment());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const ProgramRun tool = runToEnd(toolPath("vt-audio-source"), {}, env, std::chrono::seconds(30));
    ASSERT_THAT(tool.end, ExitedWith(0));
    const QStringList lines = QString::fromUtf8(tool.output).split(QLatin1Char('\n'));
    const auto line = [&](const QString& label) {
        for (const QString& l : lines) {
            if (l.startsWith(label + QStringLiteral(": ")))
                return l.mid(label.size() + 2);
        }
        return QStringLiteral("(missing)");
    };
    EXPECT_EQ(line(QStringLiteral("pids")), QString::number(player->pid()));
    const auto frameText = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    EXPECT_EQ(line(QStringLiteral("source")), frameText(source));
    // Medium: half of the 1,440 screen, centred over the source, 16 above its bottom.
    const QRect medium(source.center().x() + 1 - 360, source.bottom() + 1 - 16 - 220, 720, 220);
    EXPECT_EQ(line(QStringLiteral("panel titled medium")), frameText(medium));
    EXPECT_NE(line(QStringLiteral("panel compact large")), QStringLiteral("(missing)"));
}

TEST(CaptionPanelSystemTest, OnlyAMoveByTheUserCountsAsAdjusted)
{
    Scene scene;
    ASSERT_TRUE(scene.pulseStarted) << scene.pulse.errorText().toStdString();
    auto player = scene.player(QRect(120, 40, 1200, 800));
    ASSERT_TRUE(player);
    ASSERT_TRUE(waitUntil([&] { return scene.sourceNow().has_value(); }));
    scene.controller->show();
    scene.controller->place(true);
    ASSERT_TRUE(waitUntil([&] { return scene.settled(); }));
    // The window manager's own answers to our placements never count.
    for (int i = 0; i < 3; ++i) {
        scene.controller->place(true);
        ASSERT_TRUE(waitUntil([&] { return !scene.controller->placing(); }));
        server->run({"xdotool", "sync"}); // a round trip: the manager's configure replies are in
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(scene.userAdjusted());

    // The player moves its window 19 points: nothing; 25: placed again.
    const QRect before = scene.controller->panel()->geometry();
    const int startX = scene.sourceNow()->x();
    player->move(19, 0);
    ASSERT_TRUE(waitUntil([&] { return scene.sourceNow() && scene.sourceNow()->x() == startX + 19; }))
        << (scene.sourceNow() ? scene.sourceNow()->x() : -1) << " from " << startX;
    scene.controller->followSourceIfMoved();
    EXPECT_EQ(scene.controller->panel()->geometry(), before);
    player->move(6, 0);
    // The glide ends at the new place, but the manager's answers to its
    // earlier steps may still arrive: the panel is where the move put it once
    // the last answer is in.
    EXPECT_TRUE(waitUntil([&] {
        scene.controller->followSourceIfMoved();
        return !scene.controller->placing() && scene.controller->panel()->geometry().x() == before.x() + 25;
    })) << scene.controller->panel()->geometry().x() << " against " << before.x() + 25;
    EXPECT_FALSE(scene.userAdjusted());

    const std::string id = std::to_string(scene.controller->panel()->winId());
    ASSERT_TRUE(server->run({"xdotool", "windowmove", id, "200", "300"}));
    EXPECT_TRUE(waitUntil([&] { return scene.userAdjusted(); }));
}

} // namespace

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || QByteArray(argv[i]).startsWith("--gtest_list_tests");
    XServer x;
    if (listing) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    } else {
        if (!x.start("1440x900x24") || !x.startWindowManager()) {
            std::fprintf(stderr, "no X server with a window manager: %s\n", x.errorText().c_str());
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        server = &x;
    }
    TempHome home;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
