// The desktop caption panel on a real X server (Xvfb 1440x900 with openbox):
// window-manager states, the sound's window found through the EWMH stacking
// list, and user moves told apart from our own placements and the window
// manager's.
#include "platform/SettingsStore.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "support/TempHome.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"
#include "surfaces/panel/CaptionPanelController.h"
#include "surfaces/panel/SystemAudioSourceWindow.h"

#include <QApplication>
#include <QJsonDocument>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

XServer* server = nullptr;

// The real window lookup, with this process standing in for the one playing sound.
class SelfPlaying final : public AudioSourceWindow {
public:
    SelfPlaying() : m_real(SystemAudioSourceWindow::create([] { return QtPanelScreens().referenceHeight(); })) {}
    QList<qint64> audioOutputPIDs() override { return {QCoreApplication::applicationPid()}; }
    std::optional<QRectF> frontWindowFrame(const QList<qint64>& pids) override
    {
        return m_real->frontWindowFrame(pids);
    }

private:
    std::unique_ptr<AudioSourceWindow> m_real;
};

std::string windowState(QWidget* window)
{
    std::string out;
    server->run({"xprop", "-id", std::to_string(window->winId()), "_NET_WM_STATE", "_NET_WM_DESKTOP"}, &out);
    return out;
}

struct Scene {
    Scene()
        : session(QJsonDocument::fromJson(R"({"preferences": {"uiLanguage": "zh-Hans", "captionSurface": "window",
                                          "captionSurfaceUserSelected": true}, "signedIn": true, "state": "running"})")
                      .object())
        , controller(session.state(), std::make_unique<SelfPlaying>(), std::make_unique<QtPanelScreens>())
    {
    }
    bool userAdjusted() { return session.settings().boolean(QStringLiteral("captionUserAdjusted")).value_or(false); }
    // A titled window of this process, shown and mapped at `frame` (Qt coordinates, client area).
    std::unique_ptr<QWidget> player(const QRect& frame)
    {
        auto window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("player"));
        window->setGeometry(frame);
        window->show();
        waitUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); });
        return window;
    }
    bool settled()
    {
        CaptionKeyboardPanel* panel = controller.panel();
        return panel && panel->windowHandle() && panel->windowHandle()->isExposed() && !controller.placing();
    }

    ScriptedSession session;
    CaptionPanelController controller;
};

TEST(CaptionPanelSystemTest, PanelIsAboveOnEveryDesktopAndSitsOverTheFrontPlayer)
{
    Scene scene;
    auto player = scene.player(QRect(120, 40, 1200, 800));
    scene.controller.show();
    ASSERT_TRUE(waitUntil([&] { return scene.settled(); }, std::chrono::seconds(5)))
        << scene.controller.panel()->isVisible() << " " << (scene.controller.panel()->windowHandle() != nullptr) << " "
        << (scene.controller.panel()->windowHandle() && scene.controller.panel()->windowHandle()->isExposed()) << " "
        << scene.controller.placing();
    ASSERT_TRUE(waitUntil([&] {
        const std::string state = windowState(scene.controller.panel());
        return state.find("_NET_WM_STATE_ABOVE") != std::string::npos
            && (state.find("_NET_WM_STATE_STICKY") != std::string::npos // or, in openbox, every desktop
                || state.find("_NET_WM_DESKTOP(CARDINAL) = 4294967295") != std::string::npos);
    })) << windowState(scene.controller.panel());

    scene.controller.place(true);
    ASSERT_TRUE(waitUntil([&] { return !scene.controller.placing(); }));
    const auto source = scene.controller.lastSourceFrame();
    ASSERT_TRUE(source.has_value());
    EXPECT_GE(source->width(), 1200); // the outer frame: the client plus the decoration
    const QRect panel = scene.controller.panel()->geometry();
    EXPECT_EQ(panel.width(), 720);
    EXPECT_EQ(panel.height(), 220);
    EXPECT_NEAR(panel.center().x(), player->frameGeometry().center().x(), 2);
    EXPECT_NEAR(panel.bottom(), player->frameGeometry().bottom() - 16, 2);
    EXPECT_FALSE(scene.userAdjusted());

    // A second player window raised in front becomes the source.
    auto front = scene.player(QRect(300, 100, 800, 600));
    front->raise();
    front->activateWindow();
    ASSERT_TRUE(waitUntil([&] {
        scene.controller.place(true);
        return scene.controller.lastSourceFrame() && scene.controller.lastSourceFrame()->width() < 1000;
    }));
    ASSERT_TRUE(waitUntil([&] { return !scene.controller.placing(); }));
    EXPECT_NEAR(scene.controller.panel()->geometry().center().x(), front->frameGeometry().center().x(), 2);
    EXPECT_FALSE(scene.userAdjusted());
}

TEST(CaptionPanelSystemTest, OnlyAMoveByTheUserCountsAsAdjusted)
{
    Scene scene;
    auto player = scene.player(QRect(120, 40, 1200, 800));
    scene.controller.show();
    scene.controller.place(true);
    ASSERT_TRUE(waitUntil([&] { return scene.settled(); }));
    // The window manager's own answers to our placements never count.
    for (int i = 0; i < 3; ++i) {
        scene.controller.place(true);
        ASSERT_TRUE(waitUntil([&] { return !scene.controller.placing(); }));
        server->run({"xdotool", "sync"}); // a round trip: the manager's configure replies are in
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(scene.userAdjusted());

    // The source moves 19 points: nothing; 25: placed again.
    const QRect before = scene.controller.panel()->geometry();
    const int startX = player->frameGeometry().x();
    player->move(player->pos() + QPoint(19, 0));
    ASSERT_TRUE(waitUntil([&] {
        scene.controller.followSourceIfMoved();
        return player->frameGeometry().x() == startX + 19;
    })) << player->frameGeometry().x() << " from " << startX;
    scene.controller.followSourceIfMoved();
    EXPECT_EQ(scene.controller.panel()->geometry(), before);
    player->move(player->pos() + QPoint(6, 0));
    ASSERT_TRUE(waitUntil([&] {
        scene.controller.followSourceIfMoved();
        return scene.controller.panel()->geometry().x() != before.x() && !scene.controller.placing();
    }));
    EXPECT_FALSE(scene.userAdjusted());

    const std::string id = std::to_string(scene.controller.panel()->winId());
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
