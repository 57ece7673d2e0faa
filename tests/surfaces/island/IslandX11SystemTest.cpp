// The notch-kit island on a private X server with two monitors (eDP-1
// 1512x982 and HDMI-1 1920x1080 to its right), driven by a scripted session
// on a fake clock. First without a window manager (exact geometry, clicks
// through the collapsed pill), then with openbox and xcompmgr (kept above
// other windows; screenshots of the open island and the pill, light and dark,
// floating and around a simulated housing, written to VT_ISLAND_SHOTS or the
// build folder). This file holds the main() of the folder's system tests.
#include "BrimwellKit/Brimwell.h"
#include "BrimwellKit/BrimwellPanel.h"
#include "BrimwellKit/NotchContentView.h"
#include "BrimwellKit/QtScreenInfoSource.h"
#include "foundation/ui/VTAppearance.h"
#include "session/CaptionState.h"
#include "support/ScriptedSession.h"
#include "support/WaitUntil.h"
#include "support/X11Probe.h"
#include "support/XServer.h"
#include "surfaces/feed/CaptionFeedView.h"
#include "surfaces/island/IslandExpandedView.h"
#include "surfaces/island/IslandNotchController.h"
#include "surfaces/rules/CaptionIslandScreen.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>


namespace {

XServer* server = nullptr;


// Counts presses that reach any widget of the island's window.
class PressCounter final : public QObject {
public:
    explicit PressCounter(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PressCounter() override { qApp->removeEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window)
            ++presses;
        return false;
    }

private:
    QWidget* m_window;
};



class IslandX11Test : public ::testing::Test {
protected:
    IslandX11Test()
        : session(QJsonDocument::fromJson(R"({"preferences": {"uiLanguage": "zh-Hans", "captionSurface": "island",
              "captionSurfaceUserSelected": true, "islandCollapseLevel": "fast"},
              "signedIn": true, "state": "running", "level": 0.6,
              "chunks": [{"en": "Good morning, everyone.", "zh": "大家早上好。", "complete": true},
                         {"en": "Let's start with the numbers.", "zh": "我们先从数字开始。", "complete": true}]})")
                      .object())
    {
    }
    ~IslandX11Test() override
    {
        island.hide();
        session.clock().advance(1);
        qunsetenv("VANTOREL_SIMULATED_NOTCH");
    }

    BrimwellPanel* panel() const
    {
        Brimwell* notch = island.notch();
        return notch && notch->window() ? dynamic_cast<BrimwellPanel*>(notch->window()->widget()) : nullptr;
    }
    // show(): wanted, synced; the kit settles, then the rules apply again.
    void show()
    {
        island.setVisible(true);
        island.sync(true);
        session.clock().advance(0.4);
        session.clock().advance(0.56);
    }
    bool settledAt(const QRect& frame)
    {
        return waitUntil([&] {
            BrimwellPanel* p = panel();
            return p && p->isVisible() && p->windowHandle()->isExposed() && p->geometry() == frame;
        });
    }
    // A frame of `size` centred at the top of the island's screen, `top` below its edge.
    static QRect onIslandScreen(QSize size, int top)
    {
        const auto screen = CaptionIslandScreen::selected(QtScreenInfoSource::shared().screens());
        const QRect g = screen ? QtScreenInfoSource::qtScreen(*screen)->geometry() : QRect();
        return {g.x() + qRound((g.width() - size.width()) / 2.0), g.y() + top, size.width(), size.height()};
    }
    std::string now() const
    {
        BrimwellPanel* p = panel();
        if (!p)
            return "no panel";
        const QRect g = p->geometry();
        return QStringLiteral("%1 %2,%3 %4x%5 visible %6").arg(p->screenName()).arg(g.x()).arg(g.y())
            .arg(g.width()).arg(g.height()).arg(p->isVisible()).toStdString();
    }
    // Waits for the kit's own animations, then captures the island's screen region.
    void shoot(const QString& name, const QRect& region)
    {
        BrimwellPanel* p = panel();
        p->content()->finishAnimations();
        if (island.expandedView())
            island.expandedView()->finishTransitions();
        ASSERT_TRUE(waitUntil([&] { return p->windowOpacity() >= 1.0; }));
        QScreen* screen = p->windowHandle()->screen();
        const QRect grabbed = region.adjusted(-40, 0, 40, 40).translated(-screen->geometry().topLeft());
        // A point in the black shape's bottom margin.
        const QPoint inside = QPoint(region.center().x(), region.bottom() - 10) - screen->geometry().topLeft()
            - grabbed.topLeft();
        p->repaint();
        QImage shot;
        QImage previous;
        // Until the compositor shows the island (dark on the grey desktop) and
        // two grabs in a row agree (the last paint has arrived).
        ASSERT_TRUE(waitUntil([&] {
            previous = shot;
            shot = screen->grabWindow(0, grabbed.x(), grabbed.y(), grabbed.width(), grabbed.height()).toImage();
            return !shot.isNull() && qGray(shot.pixel(inside)) < 60 && shot == previous;
        }));
        QDir dir(qEnvironmentVariable("VT_ISLAND_SHOTS", QStringLiteral(VT_TOOLS_DIR "/../island-shots")));
        dir.mkpath(QStringLiteral("."));
        ASSERT_TRUE(shot.save(dir.filePath(name + QStringLiteral(".png"))));
    }

    ScriptedSession session;
    IslandNotchController island{session.state(), QtScreenInfoSource::shared(), session.clock()};
};

TEST_F(IslandX11Test, OpensAtTheTopCollapsesToAClickThroughPillAndReopens)
{
    PressTarget beneath;
    beneath.setGeometry(0, 0, 1512, 982);
    beneath.show();
    ASSERT_TRUE(waitUntil([&] { return beneath.windowHandle() && beneath.windowHandle()->isExposed(); }));

    show();
    // eDP-1 comes first and has no housing: floating, 8 below the top.
    ASSERT_TRUE(settledAt(QRect(476, 8, 560, 138))) << now() << "two rows: content 115";
    BrimwellPanel* p = panel();
    EXPECT_FALSE(p->passThrough());
    PressCounter onIsland(p);
    p->content()->finishAnimations();
    ASSERT_TRUE(X11Probe::click(756, 40));
    EXPECT_TRUE(waitUntil([&] { return onIsland.presses >= 1; }));
    EXPECT_EQ(beneath.presses, 0);

    // After the fast delay without activity: the pill, and clicks go through it.
    island.noteActivity();
    session.clock().advance(4.01);
    EXPECT_TRUE(session.state().islandDormant());
    session.clock().advance(0.56);
    ASSERT_TRUE(settledAt(QRect(636, 8, 240, 35))) << now();
    EXPECT_TRUE(p->passThrough());
    const int islandPresses = onIsland.presses;
    ASSERT_TRUE(X11Probe::click(756, 20));
    EXPECT_TRUE(waitUntil([&] { return beneath.presses == 1; }));
    EXPECT_EQ(onIsland.presses, islandPresses);

    // The next caption re-opens it at once.
    session.state().setPendingEn(QStringLiteral("Revenue grew"));
    EXPECT_FALSE(session.state().islandDormant());
    ASSERT_TRUE(settledAt(QRect(476, 8, 560, 144 + 23))) << now();
    EXPECT_FALSE(p->passThrough());
}

TEST_F(IslandX11Test, HangsFromASimulatedHousingAndMovesWhenItsMonitorGoes)
{
    qputenv("VANTOREL_SIMULATED_NOTCH", "185x32+37");
    show();
    ASSERT_TRUE(settledAt(QRect(476, 0, 560, 115 + 37 + 15))) << now();
    EXPECT_EQ(island.display().hostSideInset(), 30);
    EXPECT_EQ(island.display().notchWidth(), 185);

    island.noteActivity();
    session.clock().advance(4.01 + 0.56);
    ASSERT_TRUE(settledAt(QRect(544, 0, 425, 64))) << now();
    session.state().setPendingEn(QStringLiteral("Revenue grew"));
    session.clock().advance(1);

    // eDP-1 goes (and the made-up housing with it, which would otherwise move
    // to the first screen left): the kit rebuilds the panel on the island's
    // fallback, HDMI-1, floating.
    qunsetenv("VANTOREL_SIMULATED_NOTCH");
    ASSERT_TRUE(server->run({"xrandr", "--delmonitor", "eDP-1"}));
    ASSERT_TRUE(waitUntil([&] { return panel() && panel()->screenName() == QLatin1String("HDMI-1"); }));
    session.clock().advance(1);
    ASSERT_TRUE(settledAt(QRect(1512 + 960 - 280, 8, 560, 144 + 23))) << now();
    EXPECT_EQ(island.display().hostSideInset(), 15);
    ASSERT_TRUE(server->run({"xrandr", "--setmonitor", "eDP-1", "1512/300x982/190+0+0", "screen"}));
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::screens().size() == 2; }));
}

TEST_F(IslandX11Test, UnderAWindowManagerItStaysAboveAndLooksRight)
{
    ASSERT_TRUE(server->startWindowManager());
    ASSERT_TRUE(server->startCompositor());
    for (const bool housing : {false, true}) {
        if (housing)
            qputenv("VANTOREL_SIMULATED_NOTCH", "185x32+37");
        for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
            session.state().setIslandDormant(false);
            show();
            BrimwellPanel* p = panel();
            ASSERT_NE(p, nullptr);
            VTAppearance::force(p, mode);
            const int top = housing ? 0 : 8;
            ASSERT_TRUE(settledAt(onIslandScreen(QSize(560, housing ? 167 : 138), top))) << now();
            EXPECT_TRUE(waitUntil([&] { return X11Probe::netWmStates(p).contains("_NET_WM_STATE_ABOVE"); }))
                << X11Probe::netWmStates(p).join(' ').toStdString();
            const QString name = QStringLiteral("island-%1-%2").arg(housing ? "housing" : "floating",
                                                                     VTAppearance::name(mode));
            shoot(name + QStringLiteral("-open"), p->geometry());
            island.noteActivity();
            session.clock().advance(4.01 + 0.56);
            ASSERT_TRUE(settledAt(housing ? onIslandScreen(QSize(425, 64), 0) : onIslandScreen(QSize(240, 35), 8)))
                << now();
            QTest::qWait(300); // the pill's cross-fade runs on real time
            shoot(name + QStringLiteral("-pill"), p->geometry());
            island.hide();
            session.clock().advance(1);
            ASSERT_TRUE(waitUntil([&] { return !panel(); }));
        }
    }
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
