// The hint panel under Xvfb with openbox: where it sits, that it stays above
// and on every desktop, and that the window the user works in keeps focus.
// This file holds the main() of the folder's system tests.
#include "onboarding/DropHintPanel.h"
#include "onboarding/PermissionDropHelper.h"
#include "support/FakeClock.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

XServer* server = nullptr;

std::string property(QWidget* window, const char* name)
{
    std::string out;
    server->run({"xprop", "-id", std::to_string(window->winId()), name}, &out);
    return out;
}

// The window the window manager calls active, as a number (0 when none).
unsigned long activeWindow()
{
    std::string out;
    server->run({"xprop", "-root", "-notype", "_NET_ACTIVE_WINDOW"}, &out);
    const auto at = out.find("0x");
    return at == std::string::npos ? 0 : std::stoul(out.substr(at), nullptr, 16);
}

TEST(DropHintPanelSystemTest, SitsCentred40AboveTheBottomOnTopOfEveryDesktopWithoutTakingFocus)
{
    QLineEdit work; // what the user types in
    work.setWindowTitle(QStringLiteral("work"));
    work.resize(400, 200);
    work.show();
    ASSERT_TRUE(waitUntil([&] { return work.windowHandle() && work.windowHandle()->isExposed(); }));
    ASSERT_TRUE(server->run({"xdotool", "windowactivate", "--sync", std::to_string(work.winId())}));
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == work.winId(); }));
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &work; }));

    FakeClock clock;
    PermissionDropHelper hints(clock);
    hints.show(QStringLiteral("输入监控"), QStringLiteral("这个桌面不允许应用监听按键。"),
               QStringLiteral("vantorel --toggle"));
    DropHintPanel* panel = hints.panel();
    ASSERT_TRUE(waitUntil([&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }));
    ASSERT_TRUE(waitUntil([&] {
        const std::string state = property(panel, "_NET_WM_STATE");
        return state.find("_NET_WM_STATE_ABOVE") != std::string::npos;
    }));
    EXPECT_TRUE(waitUntil([&] { return property(panel, "_NET_WM_DESKTOP").find("4294967295") != std::string::npos; }));

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = panel->frameGeometry();
    EXPECT_EQ(frame.size(), panel->size()) << "frameless";
    EXPECT_NEAR(frame.center().x(), available.center().x(), 1);
    EXPECT_EQ(available.bottom() - frame.bottom(), PermissionDropHelper::bottomGap);
    EXPECT_GE(frame.width(), DropHintPanel::minimumWidth);

    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &work);
    EXPECT_EQ(activeWindow(), work.winId()) << "the panel took the focus";
    hints.hide();
}

} // namespace

int main(int argc, char** argv)
{
    return XServer::runTests(
        argc, argv,
        [](XServer& x) {
            server = &x;
            return x.startWindowManager();
        },
        "1280x720x24");
}
