// The compact caption panel on an X server without a window manager (Xvfb
// 1440x900): with click-through on, a click on the panel reaches the window
// beneath it; with it off, the panel takes the click. (Under a window manager
// the manager's frame swallows such clicks, so this runs bare.) This file
// holds the main() of the folder's system tests.
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"
#include "surfaces/panel/CaptionPanelController.h"

#include <QApplication>
#include <QEvent>
#include <QJsonDocument>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

XServer* server = nullptr;

// Remembers the top-level window of the last widget that got a mouse press.
class PressWatcher : public QObject {
public:
    PressWatcher() { qApp->installEventFilter(this); }
    QPointer<QWidget> pressed;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
            pressed = static_cast<QWidget*>(watched)->window();
        return false;
    }
};

bool exposed(QWidget* window)
{
    return window && window->windowHandle() && window->windowHandle()->isExposed();
}

TEST(CaptionPanelClickThroughSystemTest, AClickOnTheCompactPanelGoesWhereClickThroughSays)
{
    ScriptedSession session(
        QJsonDocument::fromJson(R"({"preferences": {"uiLanguage": "zh-Hans", "captionSurface": "window",
                                "captionSurfaceUserSelected": true, "compactCaptions": true,
                                "captionClickThrough": true}, "signedIn": true, "state": "running"})")
            .object());
    QWidget beneath;
    beneath.setWindowTitle(QStringLiteral("beneath"));
    beneath.setGeometry(0, 0, 1440, 900);
    beneath.show();
    ASSERT_TRUE(waitUntil([&] { return exposed(&beneath); }));

    CaptionPanelController controller(session.state(), std::make_unique<NullAudioSourceWindow>(),
                                      std::make_unique<QtPanelScreens>());
    controller.setAnimated(false);
    controller.show();
    controller.place(true);
    ASSERT_TRUE(waitUntil([&] { return exposed(controller.panel()) && !controller.placing(); }));
    const QPoint centre = controller.panel()->geometry().center();

    PressWatcher watcher;
    const struct {
        bool clickThrough;
        bool reachesBeneath;
    } cases[] = {{true, true}, {false, false}, {true, true}};
    int offset = -100; // each click elsewhere, so none makes a double click
    for (const auto& c : cases) {
        offset += 100;
        SCOPED_TRACE(c.clickThrough ? "click-through" : "clicks taken");
        session.state().setCaptionClickThrough(c.clickThrough);
        controller.applyAppearance();
        ASSERT_EQ(controller.panel()->clickThrough(), c.clickThrough);
        ASSERT_EQ(controller.panel()->geometry().center(), centre);
        server->run({"xdotool", "sync"});
        watcher.pressed = nullptr;
        ASSERT_TRUE(server->run({"xdotool", "mousemove", std::to_string(centre.x() - 100 + offset), std::to_string(centre.y()),
                                 "click", "1"}));
        std::string where;
        server->run({"xdotool", "getmouselocation"}, &where);
        ASSERT_TRUE(waitUntil([&] { return !watcher.pressed.isNull(); }, std::chrono::seconds(10)))
            << where << " panel " << controller.panel()->winId() << " beneath " << beneath.winId();
        EXPECT_EQ(watcher.pressed.data(), c.reachesBeneath ? &beneath : static_cast<QWidget*>(controller.panel()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return XServer::runTests(
        argc, argv,
        [](XServer& x) {
            server = &x;
            return true;
        },
        "1440x900x24");
}
