/*
 * Keeps one process-wide hotkey state and installs either a root-window key grab for the stored
 * combination or an XInput2 raw-key listener that feeds a double-tap detector. Both sit on an X
 * connection that is opened lazily and dropped when it dies. Events from that connection go
 * through dispatch to whichever of the two exists, and a recognised hotkey posts the toggle to the
 * application's event queue. With no X connection, reinstall asks the shortcuts portal for a
 * binding instead, and that binding is released at aboutToQuit. Each change to what is in force
 * raises the display revision, so views read the name again.
 */
#include "shell/GlobalHotkey.h"

#include "foundation/L10n.h"
#include "platform/GlobalShortcutsPortal.h"
#include "platform/SettingsStore.h"
#include "platform/X11Connection.h"
#include "platform/X11KeyGrab.h"
#include "platform/X11RawKeyMonitor.h"
#include "session/CaptionState.h"
#include "shell/DoubleTapDetector.h"
#include "shell/HotkeyInForce.h"
#include "shell/HotkeyKeys.h"
#include "shell/ShellLog.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QPointer>

#include <memory>
#include <optional>

// From Xlib; its header would bring macros that clash with Qt's names.
extern "C" char* XKeysymToString(unsigned long keysym);

namespace {

// Recorded as the grab error when the stored key code has no entry in HotkeyKeys' table.
constexpr int badValue = 2; // the X error for a value with no meaning (here: no such key)

// Which of Shift, Control and Alt are down, counted per key so that both Shift
// keys held and one released still reads as held.
struct HeldModifiers {
    int count[3] = {0, 0, 0};

    void update(X11RawKeyMonitor::Key key, bool down)
    {
        int index = -1;
        if (key == X11RawKeyMonitor::Key::shift)
            index = 0;
        else if (key == X11RawKeyMonitor::Key::control)
            index = 1;
        else if (key == X11RawKeyMonitor::Key::alt)
            index = 2;
        // A release with no counted press leaves the count at 0 instead of going negative.
        if (index >= 0)
            count[index] = down ? count[index] + 1 : std::max(0, count[index] - 1);
    }
    bool any() const { return count[0] + count[1] + count[2] > 0; }
};

// X time stamps in milliseconds wrap after 2^32; differences do not.
struct ServerClock {
    std::optional<quint32> last;
    quint64 elapsed = 0;

    // Returns the seconds since the first stamp seen, by summing unsigned 32-bit differences:
    // after 4294967000, a stamp of 200 adds quint32(200 - 4294967000) = 496 ms. The first call
    // returns 0.
    double seconds(quint32 time)
    {
        if (last)
            elapsed += quint32(time - *last);
        last = time;
        return double(elapsed) / 1000.0;
    }
};

// All hotkey state of the process lives in this one static object. The grab and the listener are
// built on `x`, so they are reset before it wherever it goes.
struct HotkeyState {
    std::unique_ptr<X11Connection> x;
    std::unique_ptr<X11KeyGrab> grab;
    std::unique_ptr<X11RawKeyMonitor> listener;
    DoubleTapDetector detector;
    HeldModifiers held;
    ServerClock clock;
    GlobalHotkey::Mode effectiveMode = GlobalHotkey::Mode::combo;
    int lastRegisterError = 0;
    // Made on first use by displayRevision, with the application of that moment as its parent.
    HotkeyDisplayRevision* revision = nullptr;
    QMetaObject::Connection activation;
    std::function<void()> toggle;
    SettingsStore* settings = nullptr;
    QString portalTrigger;
    std::unique_ptr<GlobalShortcutsPortal> portal;
    std::optional<QString> portalBus; // a named connection for tests; else the session bus
    QMetaObject::Connection portalRelease;
    bool portalReleased = false; // the application quits: no binding any more
};

HotkeyState& state()
{
    static HotkeyState s;
    return s;
}

SettingsStore& settings()
{
    return state().settings ? *state().settings : SettingsStore::standard();
}

bool waylandSession()
{
    // Either check alone counts as Wayland (the type in any case), and then no X connection is
    // tried even if DISPLAY is set.
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

void postToggle()
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    // Queued on the application object, so the toggle runs after the current X event has been
    // handled, not inside the grab's or listener's callback.
    QMetaObject::invokeMethod(
        app,
        [] {
            // An empty std::function tests false, so setting an empty action falls back to the
            // shared caption toggle.
            if (state().toggle)
                state().toggle();
            else
                CaptionState::shared().toggle();
        },
        Qt::QueuedConnection);
}

void dispatch(XEvent& event)
{
    HotkeyState& s = state();
    if (s.grab)
        s.grab->handle(event);
    if (s.listener)
        s.listener->handle(event);
}

// Our X connection, opened on first need; none in a Wayland session or without a display.
X11Connection* connection()
{
    HotkeyState& s = state();
    if (waylandSession())
        return nullptr;
    // A dead connection takes the grab and the listener with it, then a new one is opened below.
    // Opening may fail and leave none.
    if (s.x && !s.x->alive()) {
        s.grab.reset();
        s.listener.reset();
        s.x.reset();
    }
    if (!s.x) {
        s.x = X11Connection::open();
        if (s.x)
            s.x->setEventHandler(&dispatch);
    }
    return s.x.get();
}

void onRawKey(X11RawKeyMonitor::Key key, bool down, quint32 time)
{
    HotkeyState& s = state();
    // Read before update, so it tells whether Shift, Control or Alt was held before this event.
    // The detector uses it only for a Super press.
    const bool othersHeld = s.held.any();
    s.held.update(key, down);
    // Any raw key that is neither left Super nor `other` counts as another modifier, which cancels
    // a pending tap.
    DoubleTapDetector::Key kind = DoubleTapDetector::Key::otherModifier;
    if (key == X11RawKeyMonitor::Key::superLeft)
        kind = DoubleTapDetector::Key::superLeft;
    else if (key == X11RawKeyMonitor::Key::other)
        kind = DoubleTapDetector::Key::other;
    // The server's stamps are used, not local time, so both taps are measured on the events' own
    // clock.
    if (s.detector.key(kind, down, othersHeld, s.clock.seconds(time)))
        postToggle();
}

bool installDoubleTap()
{
    HotkeyState& s = state();
    X11Connection* x = connection();
    if (!x)
        return false;
    auto listener = std::make_unique<X11RawKeyMonitor>(*x);
    // A listener that fails to start is dropped with nothing changed, and reinstall then falls
    // back to the combination.
    if (!listener->start())
        return false;
    QObject::connect(listener.get(), &X11RawKeyMonitor::keyEvent, &onRawKey);
    QObject::connect(listener.get(), &X11RawKeyMonitor::buttonPressed, [] { state().detector.pointerButton(); });
    // Fresh detector, counts and clock, so a pending tap, a held count or a clock base from an
    // earlier listener cannot carry over.
    s.detector.reset();
    s.held = {};
    s.clock = {};
    s.listener = std::move(listener);
    // Runs after the listener is stored, so events already queued reach it through dispatch.
    x->dispatchPending();
    return true;
}

void uninstallDoubleTap()
{
    state().listener.reset();
    state().detector.reset();
}

void installCombo()
{
    HotkeyState& s = state();
    X11Connection* x = connection();
    if (!x) {
        // -1 means no hotkey is available, as in reinstall.
        s.lastRegisterError = -1;
        return;
    }
    // The grab object and its link to postToggle are made once and reused; later calls only change
    // the grabbed key.
    if (!s.grab) {
        s.grab = std::make_unique<X11KeyGrab>(*x);
        QObject::connect(s.grab.get(), &X11KeyGrab::pressed, &postToggle);
    }
    const HotkeyKey* key = HotkeyKeys::byCode(GlobalHotkey::comboKeyCode());
    // The defaults, code 40 with modifiers 6144, grab XK_k with ControlMask|Mod1Mask. An unknown
    // code records badValue without grabbing.
    s.lastRegisterError = key ? s.grab->grab(key->keysym, HotkeyKeys::xModifiers(GlobalHotkey::comboModifiers()))
                              : badValue;
    x->dispatchPending();
}

// The stored combination as the portal's preferred trigger ("CTRL+ALT+k").
QString portalPreferredTrigger()
{
    const HotkeyKey* key = HotkeyKeys::byCode(GlobalHotkey::comboKeyCode());
    // A code missing from the table, or a keysym with no name, gives an empty preferred trigger.
    const char* name = key ? XKeysymToString(key->keysym) : nullptr;
    if (!name)
        return {};
    const quint32 modifiers = GlobalHotkey::comboModifiers();
    return GlobalShortcutsPortal::preferredTrigger(modifiers & HotkeyKeys::control, modifiers & HotkeyKeys::option,
                                                   modifiers & HotkeyKeys::shift, modifiers & HotkeyKeys::command,
                                                   QString::fromLatin1(name));
}

// The portal binding holds D-Bus connections: it must go while the
// application and Qt's D-Bus machinery still exist, not with this file's
// state at static destruction.
void releasePortal()
{
    HotkeyState& s = state();
    // Disconnected first, so this runs at most once per binding. portalReleased then keeps
    // bindThroughPortal from binding again while quitting.
    QObject::disconnect(s.portalRelease);
    s.portalRelease = {};
    s.portalReleased = true;
    if (s.portal)
        qCInfo(lcShell) << "quitting: the shortcuts portal binding is let go";
    s.portal.reset();
}

// Where no key can be grabbed, asks the desktop's shortcuts portal for one
// shortcut, once per process: the desktop owns its trigger from then on.
void bindThroughPortal()
{
    HotkeyState& s = state();
    auto* app = QCoreApplication::instance();
    // Nothing is done when a binding exists, when it was released for quit, or when there is no
    // application. So there is at most one binding per process until resetForTesting clears these.
    if (s.portal || s.portalReleased || !app)
        return;
    const QDBusConnection bus = s.portalBus ? QDBusConnection(*s.portalBus) : QDBusConnection::sessionBus();
    s.portal = std::make_unique<GlobalShortcutsPortal>(bus);
    s.portalRelease = QObject::connect(app, &QCoreApplication::aboutToQuit, app, &releasePortal);
    QObject::connect(s.portal.get(), &GlobalShortcutsPortal::activated, &postToggle);
    // The trigger the desktop reports is kept, and the display revision rises only when it
    // differs.
    QObject::connect(s.portal.get(), &GlobalShortcutsPortal::triggerChanged,
                     [](const QString& trigger) { GlobalHotkey::setPortalTrigger(trigger); });
    s.portal->bind(QStringLiteral("toggle-captions"), trAny(QStringLiteral("开始或停止字幕")), portalPreferredTrigger());
}

GlobalHotkey::Mode expectedMode()
{
    // The same choice as reinstall, but without trying to start a listener. If the listener
    // failed, this stays doubleCommand while combo is installed, so each activation tries again.
    return GlobalHotkey::mode() == GlobalHotkey::Mode::combo || !GlobalHotkey::inputMonitoringGranted()
        ? GlobalHotkey::Mode::combo
        : GlobalHotkey::Mode::doubleCommand;
}

} // namespace

// Ungrabs before anything else, so a grabbed combination does not outlive a switch to the double
// tap. The grab object itself stays for reuse unless X is gone.
void GlobalHotkey::reinstall()
{
    HotkeyState& s = state();
    if (s.grab)
        s.grab->ungrab();
    uninstallDoubleTap();

    // No X connection: the grab is dropped and the portal is tried. The combination is still
    // reported as the effective kind.
    if (!available()) {
        s.grab.reset();
        s.effectiveMode = Mode::combo;
        s.lastRegisterError = -1;
        bindThroughPortal();
    } else {
        // Short-circuits: installDoubleTap is tried only when the mode asks for it and XInput2 is
        // there. Any failure falls to the combination.
        const bool useCombo = mode() == Mode::combo || !inputMonitoringGranted() || !installDoubleTap();
        if (useCombo)
            installCombo();
        s.effectiveMode = useCombo ? Mode::combo : Mode::doubleCommand;
    }
    // Raised on every reinstall, even when nothing changed.
    displayRevision().raise();
}

void GlobalHotkey::watchActivation()
{
    HotkeyState& s = state();
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // The stored connection also serves as the already-watching flag, and a non-GUI application
    // has no state changes to watch.
    if (s.activation || !app)
        return;
    s.activation = QObject::connect(app, &QGuiApplication::applicationStateChanged, [](Qt::ApplicationState now) {
        if (now == Qt::ApplicationActive && expectedMode() != effectiveMode())
            reinstall();
    });
}

bool GlobalHotkey::requestInputMonitoring()
{
    return inputMonitoringGranted();
}

bool GlobalHotkey::inputMonitoringGranted()
{
    // Opens the X connection as a side effect when none is open yet.
    X11Connection* x = connection();
    return x && X11RawKeyMonitor::supported(*x);
}

bool GlobalHotkey::available()
{
    return connection() != nullptr;
}

GlobalHotkey::Mode GlobalHotkey::mode()
{
    return HotkeySettings::mode(settings());
}

quint32 GlobalHotkey::comboKeyCode()
{
    return HotkeySettings::combo(settings()).keyCode;
}

quint32 GlobalHotkey::comboModifiers()
{
    return HotkeySettings::combo(settings()).modifiers;
}

QString GlobalHotkey::comboDisplay()
{
    const HotkeySettings::Combo combo = HotkeySettings::combo(settings());
    QStringList parts;
    // Fixed order Ctrl, Alt, Shift, Super, whatever the bit values. Modifiers 6144 with code 40
    // give "Ctrl+Alt+K".
    const std::pair<quint32, const char*> names[] = {
        {HotkeyKeys::control, "Ctrl"}, {HotkeyKeys::option, "Alt"}, {HotkeyKeys::shift, "Shift"}, {HotkeyKeys::command, "Super"}};
    for (const auto& [bit, name] : names) {
        if (combo.modifiers & bit)
            parts << QString::fromLatin1(name);
    }
    parts << keyName(combo.keyCode);
    return parts.join(u'+');
}

QString GlobalHotkey::doubleTapDisplay()
{
    return trAny(QStringLiteral("双击左 Super"));
}

QString GlobalHotkey::inForceDisplay()
{
    return HotkeyInForce::name(available(), effectiveMode(), comboDisplay(), doubleTapDisplay(), portalTrigger());
}

QString GlobalHotkey::portalTrigger()
{
    return state().portalTrigger;
}

void GlobalHotkey::setPortalTrigger(const QString& trigger)
{
    // An unchanged trigger raises nothing, so views are not told to read again.
    if (state().portalTrigger == trigger)
        return;
    state().portalTrigger = trigger;
    displayRevision().raise();
}

QString GlobalHotkey::keyName(quint32 code)
{
    return HotkeyKeys::name(code);
}

GlobalHotkey::Mode GlobalHotkey::effectiveMode()
{
    return state().effectiveMode;
}

int GlobalHotkey::lastRegisterError()
{
    return state().lastRegisterError;
}

HotkeyDisplayRevision& GlobalHotkey::displayRevision()
{
    HotkeyState& s = state();
    if (!s.revision)
        s.revision = new HotkeyDisplayRevision(QCoreApplication::instance());
    return *s.revision;
}

void GlobalHotkey::setToggleAction(std::function<void()> action)
{
    state().toggle = std::move(action);
}

void GlobalHotkey::setSettings(SettingsStore* store)
{
    state().settings = store;
}

void GlobalHotkey::setPortalBusForTesting(const QString& connectionName)
{
    state().portalBus = connectionName;
}

GlobalShortcutsPortal* GlobalHotkey::portalForTesting()
{
    return state().portal.get();
}

void GlobalHotkey::syncForTesting()
{
    // The round trip makes the server deliver pending events. sendPostedEvents then runs the
    // toggles queued on the application object.
    if (state().x)
        state().x->roundTrip();
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

void GlobalHotkey::resetForTesting()
{
    HotkeyState& s = state();
    QObject::disconnect(s.activation);
    // The grab and the listener go before the connection they were built on.
    s.grab.reset();
    s.listener.reset();
    s.x.reset();
    s.detector.reset();
    s.held = {};
    s.clock = {};
    s.effectiveMode = Mode::combo;
    s.lastRegisterError = 0;
    s.portalTrigger.clear();
    // The quit hook is cut and portalReleased cleared, so a later reinstall may bind the portal
    // again.
    QObject::disconnect(s.portalRelease);
    s.portalRelease = {};
    s.portalReleased = false;
    s.portal.reset();
    s.portalBus.reset();
    delete s.revision;
    s.revision = nullptr;
    s.activation = {};
}
