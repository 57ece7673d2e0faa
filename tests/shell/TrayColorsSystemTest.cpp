// Tray icons take the foreground colour a system-tray host publishes, followed
// live, on a private Xvfb with a stand-in tray host.
#include "foundation/ui/VTColor.h"
#include "platform/X11TrayColors.h"
#include "shell/TrayIconTint.h"
#include "support/WaitUntil.h"
#include "support/XServer.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// A client that owns the tray selection of screen 0 and publishes colours the
// way tray hosts do: four RGB triples of 16-bit values, foreground first.
class FakeTrayHost {
public:
    // The connection opens on whatever display the environment names, so it reaches the test's
    // private server only if that server's display is in force when the host is built.
    FakeTrayHost()
        : m_display(XOpenDisplay(nullptr))
    {
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        m_selection = XInternAtom(m_display, "_NET_SYSTEM_TRAY_S0", False);
        m_colors = XInternAtom(m_display, "_NET_SYSTEM_TRAY_COLORS", False);
    }
    // Skips the close when quit() already closed the connection and set the pointer to null.
    ~FakeTrayHost()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    void publish(quint16 r, quint16 g, quint16 b)
    {
        // Xlib takes format-32 property data as an array of long whatever the platform's long
        // width, so twelve longs carry the twelve 16-bit values; only the first triple varies, the
        // other three are fixed.
        long values[12] = {r, g, b, 0xffff, 0, 0, 0xffff, 0xffff, 0, 0, 0xffff, 0};
        XChangeProperty(m_display, m_window, m_colors, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(values), 12);
        // Flushes and waits so the property change is on the server before the test goes on to
        // read it or wait for a notification.
        XSync(m_display, False);
    }
    void withdrawColors()
    {
        // Deleting the property, rather than writing an empty one, is how the host stops
        // publishing; the first test expects this to clear the foreground to nullopt.
        XDeleteProperty(m_display, m_window, m_colors);
        XSync(m_display, False);
    }
    // Takes the selection and tells the root window, as the tray protocol asks.
    void announce()
    {
        // Taking the selection comes before the broadcast, so a client that reacts to the message
        // already finds this window as the owner.
        XSetSelectionOwner(m_display, m_selection, m_window, CurrentTime);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = DefaultRootWindow(m_display);
        event.xclient.message_type = XInternAtom(m_display, "MANAGER", False);
        event.xclient.format = 32;
        // The message carries a timestamp, the selection atom and the new owner window, in that
        // order.
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = long(m_selection);
        event.xclient.data.l[2] = long(m_window);
        XSendEvent(m_display, DefaultRootWindow(m_display), False, StructureNotifyMask, &event);
        XSync(m_display, False);
    }
    // Closing the connection makes the server destroy the window and drop the selection owner, the
    // way a real host disappears; the null pointer keeps the destructor from closing a second
    // time.
    void quit()
    {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }

private:
    Display* m_display;
    Window m_window = 0;
    Atom m_selection = 0;
    Atom m_colors = 0;
};

class TrayColorsSystemTest : public ::testing::Test {
protected:
    // Each test gets a fresh server, so no selection or property survives from a previous test.
    void SetUp() override { ASSERT_TRUE(server.start("640x480x24")) << server.errorText(); }
    XServer server;
};

TEST_F(TrayColorsSystemTest, FollowsTheHostThatIsThereAtStart)
{
    FakeTrayHost host;
    // Colours are published and announced before X11TrayColors exists, so the constructor must
    // read them at once; the expectation right after construction waits for nothing.
    host.publish(0xffff, 0x8000, 0);
    host.announce();
    X11TrayColors colors;
    EXPECT_EQ(colors.foreground(), QColor::fromRgba64(0xffff, 0x8000, 0));

    QSignalSpy changes(&colors, &X11TrayColors::foregroundChanged);
    host.publish(0, 0, 0xffff);
    // Exactly one signal per change: a second signal here would already break the count of two
    // expected after the withdrawal.
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 1; }));
    EXPECT_EQ(colors.foreground(), QColor::fromRgba64(0, 0, 0xffff));

    host.withdrawColors();
    ASSERT_TRUE(waitUntil([&] { return changes.count() == 2; }));
    EXPECT_EQ(colors.foreground(), std::nullopt);
}

TEST_F(TrayColorsSystemTest, NoticesAHostThatComesAndGoes)
{
    X11TrayColors colors;
    VTAppearance appearance(nullptr);
    // The tint is built on the colour source, and with no host present it must fall back to the
    // appearance's primary text colour.
    TrayIconTint tint(appearance, &colors);
    const QColor fallback = VTColor::textPrimary().resolve(appearance.system());
    EXPECT_EQ(colors.foreground(), std::nullopt);
    EXPECT_EQ(tint.color(), fallback);
    QSignalSpy tintChanges(&tint, &TrayIconTint::changed);

    auto host = std::make_unique<FakeTrayHost>();
    host->publish(0x1111, 0x2222, 0x3333);
    host->announce();
    // The host arrives after the tint, so the first change can only come from noticing the new
    // selection owner.
    ASSERT_TRUE(waitUntil([&] { return tintChanges.count() == 1; }));
    EXPECT_EQ(tint.color(), QColor::fromRgba64(0x1111, 0x2222, 0x3333));

    host->quit(); // its window goes with it
    ASSERT_TRUE(waitUntil([&] { return tintChanges.count() == 2; }));
    EXPECT_EQ(tint.color(), fallback);
}

} // namespace
