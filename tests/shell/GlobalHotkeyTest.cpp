// The hotkey's pure rules: the double-tap detector, the stored settings with
// their fallbacks, the key table and how the combination is shown.
#include "platform/SettingsStore.h"
#include "shell/DoubleTapDetector.h"
#include "shell/GlobalHotkey.h"
#include "shell/HotkeyInForce.h"
#include "shell/HotkeyKeys.h"
#include "support/TempHome.h"

#include <QJsonValue>
#include <QSet>
#include <gtest/gtest.h>

#include <X11/X.h>

namespace {

using Key = DoubleTapDetector::Key;

// One event fed to the detector. The kind picks which detector call is made, down tells a press
// from a release, time is in seconds, and modifiersHeld is passed through as the held flag on key
// events. A button step uses only its kind.
struct Step {
    enum Kind { superLeft, otherModifier, other, button } kind;
    bool down;
    double time;
    bool modifiersHeld = false;
};

// Step builders. modifier and key default to a press. click fills down and time only because the
// aggregate needs them, since run ignores them for a button.
Step superDown(double t, bool held = false) { return {Step::superLeft, true, t, held}; }
Step superUp(double t) { return {Step::superLeft, false, t}; }
Step modifier(double t, bool down = true) { return {Step::otherModifier, down, t}; }
Step key(double t, bool down = true) { return {Step::other, down, t}; }
Step click(double t) { return {Step::button, true, t}; }

// The indexes of the steps that toggle.
std::vector<int> run(const std::vector<Step>& steps)
{
    // A fresh detector for each run, so a tap left pending by one case can never pair with a tap
    // in the next.
    DoubleTapDetector detector;
    std::vector<int> toggles;
    for (int i = 0; i < int(steps.size()); ++i) {
        const Step& s = steps[size_t(i)];
        bool toggled = false;
        // A button goes to pointerButton, which returns nothing here, so a click can never be a
        // toggling step. The three key kinds map one to one onto the detector's Key values.
        switch (s.kind) {
        case Step::button:
            detector.pointerButton();
            break;
        case Step::superLeft:
            toggled = detector.key(Key::superLeft, s.down, s.modifiersHeld, s.time);
            break;
        case Step::otherModifier:
            toggled = detector.key(Key::otherModifier, s.down, s.modifiersHeld, s.time);
            break;
        case Step::other:
            toggled = detector.key(Key::other, s.down, s.modifiersHeld, s.time);
            break;
        }
        // The recorded index is the step whose detector call returned true. In the first case that
        // is the release at 0.45, step 3.
        if (toggled)
            toggles.push_back(i);
    }
    return toggles;
}

TEST(DoubleTapDetectorTest, EdgeCases)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> toggles;
    };
    const std::vector<Case> cases = {
        {"second release 0.35 s after the first toggles",
         {superDown(0), superUp(0.1), superDown(0.3), superUp(0.45)}, {3}},
        {"second release 0.45 s after starts a new pair",
         {superDown(0), superUp(0.1), superDown(0.4), superUp(0.55), superDown(0.6), superUp(0.7)}, {5}},
        {"a third quick tap does not toggle again",
         {superDown(0), superUp(0.1), superDown(0.2), superUp(0.3), superDown(0.4), superUp(0.5)}, {3}},
        {"Super+C spoils the press",
         {superDown(0), superUp(0.1), superDown(0.2), key(0.25), key(0.26, false), superUp(0.3)}, {}},
        {"a click between taps keeps the pair",
         {superDown(0), superUp(0.1), click(0.15), superDown(0.2), superUp(0.3)}, {4}},
        {"typing between taps keeps the pair",
         {superDown(0), superUp(0.1), key(0.12), key(0.14, false), superDown(0.2), superUp(0.3)}, {5}},
        {"a modifier key between taps cancels the pair",
         {superDown(0), superUp(0.1), modifier(0.12), modifier(0.14, false), superDown(0.2), superUp(0.3)}, {}},
        {"a modifier press during the second tap cancels it",
         {superDown(0), superUp(0.1), superDown(0.2), modifier(0.22), modifier(0.24, false), superUp(0.3)}, {}},
        {"Super_L with Shift held forgets the pending tap",
         {superDown(0), superUp(0.1), superDown(0.2, true), superUp(0.3), superDown(0.4), superUp(0.5)}, {}},
        {"after a held-modifier press a fresh pair still works",
         {superDown(0, true), superUp(0.1), superDown(0.2), superUp(0.3), superDown(0.4), superUp(0.5)}, {5}},
        {"a 0.3-s second press does not count",
         {superDown(0), superUp(0.1), superDown(0.2), superUp(0.5)}, {}},
        {"a 0.3-s first press does not count",
         {superDown(0), superUp(0.3), superDown(0.35), superUp(0.45)}, {}},
        {"a 0.29-s press counts",
         {superDown(0), superUp(0.05), superDown(0.1), superUp(0.39)}, {3}},
        {"a release without a press does nothing",
         {superUp(0), superDown(0.1), superUp(0.2), superDown(0.3), superUp(0.4)}, {4}},
        {"a held key's repeated presses keep the first press time",
         {superDown(0), superDown(0.5), superDown(0.53), superUp(0.55), superDown(0.6), superUp(0.7)}, {}},
    };
    // SCOPED_TRACE tags a failure with the case name, since every case shares the one EXPECT_EQ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(c.steps), c.toggles);
    }
}

// Only the exact text "combo" selects combo. A different case, an empty string, a number or a
// missing value all give doubleCommand. rawValue maps each mode back to its stored text.
TEST(HotkeySettingsTest, ModeRule)
{
    const std::pair<QJsonValue, HotkeyMode> cases[] = {
        {QJsonValue(QStringLiteral("combo")), HotkeyMode::combo},
        {QJsonValue(QStringLiteral("Combo")), HotkeyMode::doubleCommand},
        {QJsonValue(QStringLiteral("doubleCommand")), HotkeyMode::doubleCommand},
        {QJsonValue(QStringLiteral("")), HotkeyMode::doubleCommand},
        {QJsonValue(1), HotkeyMode::doubleCommand},
        {QJsonValue(QJsonValue::Undefined), HotkeyMode::doubleCommand},
    };
    for (const auto& [stored, mode] : cases)
        EXPECT_EQ(HotkeySettings::mode(stored), mode) << stored.toString().toStdString();
    EXPECT_EQ(HotkeySettings::rawValue(HotkeyMode::combo), QStringLiteral("combo"));
    EXPECT_EQ(HotkeySettings::rawValue(HotkeyMode::doubleCommand), QStringLiteral("doubleCommand"));
}

// The key code must be a whole JSON number from 0 to 4294967295, and text is rejected. A bad code
// falls back to 40 and the mask is kept. A bad mask number (negative or wider than 32 bits) falls
// back to 6144 and the code is kept. Unknown bits are dropped first. If what remains is 0 or Shift
// alone, the whole combination falls back to {40, 6144}. Example: 4096|1024|1 = 5121 keeps only
// 4096, so the result is {1, 4096}.
TEST(HotkeySettingsTest, CheckedValuesAndFallbacks)
{
    using Combo = HotkeySettings::Combo;
    const QJsonValue missing(QJsonValue::Undefined);
    struct Case {
        const char* name;
        QJsonValue keyCode;
        QJsonValue modifiers;
        Combo expected;
    };
    // Bits seen here: 256 Super, 512 Shift, 4096 Ctrl and 2048 Alt, so the default 6144 is
    // Ctrl+Alt.
    const Case cases[] = {
        {"missing", missing, missing, {40, 6144}},
        {"stored as written", 18, 768, {18, 768}},
        {"Command alone is enough", 12, 256, {12, 256}},
        {"negative key code", -1, 4096, {40, 4096}},
        {"fractional key code", 40.5, 4096, {40, 4096}},
        {"key code wider than 32 bits", 4294967296.0, 4096, {40, 4096}},
        {"largest 32-bit key code", 4294967295.0, 4096, {4294967295u, 4096}},
        {"key code as text", QStringLiteral("40"), 4096, {40, 4096}},
        {"negative mask", 1, -4096, {1, 6144}},
        {"mask wider than 32 bits", 1, 4294971392.0, {1, 6144}},
        {"mask 0: a plain key would be swallowed everywhere", 1, 0, {40, 6144}},
        {"Shift alone", 1, 512, {40, 6144}},
        {"unknown bits dropped", 1, 4096 | 1024 | 1, {1, 4096}},
        {"only unknown bits", 1, 1024, {40, 6144}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HotkeySettings::combo(c.keyCode, c.modifiers), c.expected);
    }
}

// Both lookups return the address of the very entry in the one table, so a code, a keysym and a Qt
// key stay tied together. Letter entries must have a lowercase ASCII keysym and a Qt key at the
// same offset from Qt::Key_A. Entries whose letter is ' ' are not letters and skip those checks.
TEST(HotkeyKeysTest, OneTableForCodesKeysymsAndQtKeys)
{
    const auto keys = HotkeyKeys::all();
    ASSERT_EQ(keys.size(), 27u);
    QSet<quint32> codes;
    for (const HotkeyKey& k : keys) {
        codes.insert(k.code);
        EXPECT_EQ(HotkeyKeys::byCode(k.code), &k);
        EXPECT_EQ(HotkeyKeys::byQtKey(k.qtKey), &k);
        if (k.letter != ' ') {
            EXPECT_EQ(k.keysym, static_cast<unsigned long>('a' + (k.letter - 'A')));
            EXPECT_EQ(int(k.qtKey), int(Qt::Key_A) + (k.letter - 'A'));
        }
    }
    // 27 distinct codes means no two entries share a code, so byCode is unambiguous.
    EXPECT_EQ(codes.size(), 27);
    EXPECT_EQ(HotkeyKeys::byCode(18), nullptr);
    EXPECT_EQ(HotkeyKeys::byQtKey(Qt::Key_F1), nullptr);

    // 6144 = 4096 + 2048 maps to ControlMask|Mod1Mask, and 768 = 512 + 256 maps to
    // ShiftMask|Mod4Mask. The round trip holds for these known masks. A Qt modifier with no stored
    // bit, such as KeypadModifier, is dropped.
    EXPECT_EQ(HotkeyKeys::xModifiers(6144), unsigned(ControlMask | Mod1Mask));
    EXPECT_EQ(HotkeyKeys::xModifiers(768), unsigned(ShiftMask | Mod4Mask));
    for (const quint32 mask : {0u, 256u, 768u, 6144u, 6912u})
        EXPECT_EQ(HotkeyKeys::fromQtModifiers(HotkeyKeys::toQtModifiers(mask)), mask);
    EXPECT_EQ(HotkeyKeys::fromQtModifiers(Qt::ControlModifier | Qt::KeypadModifier), 4096u);
}

// Points GlobalHotkey's settings at a store in the temporary home. TearDown clears it so the
// static pointer no longer refers to this store once the fixture is destroyed.
class GlobalHotkeyDisplayTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        store = std::make_unique<SettingsStore>(tempHome.configHome() + QStringLiteral("/hotkey.json"));
        GlobalHotkey::setSettings(store.get());
    }
    void TearDown() override { GlobalHotkey::setSettings(nullptr); }
    std::unique_ptr<SettingsStore> store;
};

// Modifiers are named in the order Ctrl, Alt, Shift, Super. A code missing from the table is shown
// as "key" plus its number, for example 18 gives key18. Each value passes through the fallbacks
// above; for example, mask -1 with code 1 keeps S but reverts to Ctrl+Alt.
TEST_F(GlobalHotkeyDisplayTest, CombinationAsALinuxKeyboardNamesIt)
{
    struct Case {
        QJsonValue modifiers;
        QJsonValue keyCode;
        const char* display;
    };
    const Case cases[] = {
        {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Undefined), "Ctrl+Alt+K"},
        {6144, 40, "Ctrl+Alt+K"},
        {768, 18, "Shift+Super+key18"},
        {6912, 49, "Ctrl+Alt+Shift+Super+Space"},
        {256, 0, "Super+A"},
        {512, 1, "Ctrl+Alt+K"},     // Shift alone falls back
        {4096, -3, "Ctrl+K"},       // a bad key code falls back on its own
        {-1, 1, "Ctrl+Alt+S"},      // so does a bad mask
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        // The store keeps values between iterations, so an Undefined row removes the key rather
        // than inheriting the previous case's value.
        if (c.modifiers.isUndefined())
            store->remove(QStringLiteral("hotkeyModifiers"));
        else
            store->setValue(QStringLiteral("hotkeyModifiers"), c.modifiers);
        if (c.keyCode.isUndefined())
            store->remove(QStringLiteral("hotkeyKeyCode"));
        else
            store->setValue(QStringLiteral("hotkeyKeyCode"), c.keyCode);
        EXPECT_EQ(GlobalHotkey::comboDisplay(), QString::fromLatin1(c.display));
    }
    // keyName falls back to "key" plus the decimal code for any code missing from the table, up to
    // the largest 32-bit value.
    EXPECT_EQ(GlobalHotkey::keyName(40), QStringLiteral("K"));
    EXPECT_EQ(GlobalHotkey::keyName(49), QStringLiteral("Space"));
    EXPECT_EQ(GlobalHotkey::keyName(4294967295u), QStringLiteral("key4294967295"));
    EXPECT_EQ(GlobalHotkey::doubleTapDisplay(), QStringLiteral("双击左 Super"));
}

// Every screen names the hotkey through this rule: a portal shortcut by its
// trigger, an X11 hotkey by the kind installed, and nothing where none exists.
TEST(HotkeyInForceTest, OneNameForTheHotkeyInForce)
{
    const QString combo = QStringLiteral("Ctrl+Alt+K"), tap = QStringLiteral("双击左 Super");
    const QString portal = QStringLiteral("Meta+Shift+C");
    // A non-empty portal trigger wins over everything, even with X11 available and doubleCommand
    // stored. Without X11 and without a trigger, the name is empty in both modes.
    const struct {
        bool x11;
        HotkeyMode mode;
        QString portal, name;
    } cases[] = {
        {true, HotkeyMode::combo, {}, combo},
        {true, HotkeyMode::doubleCommand, {}, tap},
        {false, HotkeyMode::combo, {}, {}},
        {false, HotkeyMode::doubleCommand, {}, {}},
        {false, HotkeyMode::combo, portal, portal},
        {true, HotkeyMode::doubleCommand, portal, portal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HotkeyInForce::name(c.x11, c.mode, combo, tap, c.portal), c.name)
            << c.x11 << int(c.mode) << qPrintable(c.portal);
}

// In a Wayland session nothing is named until a portal reports a trigger; a
// new trigger raises the display revision.
TEST_F(GlobalHotkeyDisplayTest, InForceDisplayInAWaylandSessionFollowsThePortalTrigger)
{
    // Reset first so that no portal trigger left by an earlier test is already in force. A null
    // saved value means the variable was unset, and the restore below unsets it again.
    GlobalHotkey::resetForTesting();
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    qputenv("WAYLAND_DISPLAY", "wayland-test");
    ASSERT_FALSE(GlobalHotkey::available());
    GlobalHotkey::reinstall();
    EXPECT_EQ(GlobalHotkey::inForceDisplay(), QString());
    const int before = GlobalHotkey::displayRevision().value();
    GlobalHotkey::setPortalTrigger(QStringLiteral("Meta+Shift+C"));
    EXPECT_EQ(GlobalHotkey::inForceDisplay(), QStringLiteral("Meta+Shift+C"));
    EXPECT_EQ(GlobalHotkey::displayRevision().value(), before + 1);
    // The same trigger again leaves the revision where it was; only a change raises it.
    GlobalHotkey::setPortalTrigger(QStringLiteral("Meta+Shift+C"));
    EXPECT_EQ(GlobalHotkey::displayRevision().value(), before + 1);
    // Reset clears the portal trigger, so nothing is named again.
    GlobalHotkey::resetForTesting();
    EXPECT_EQ(GlobalHotkey::inForceDisplay(), QString());
    if (wayland.isNull())
        qunsetenv("WAYLAND_DISPLAY");
    else
        qputenv("WAYLAND_DISPLAY", wayland);
}

// With nothing stored the mode is doubleCommand. Each call reads the store anew, so a change shows
// without a reinstall, and "Combo" falls back as in ModeRule.
TEST_F(GlobalHotkeyDisplayTest, StoredModeIsReadOnEveryUse)
{
    EXPECT_EQ(GlobalHotkey::mode(), GlobalHotkey::Mode::doubleCommand);
    store->setValue(QStringLiteral("hotkeyMode"), QStringLiteral("combo"));
    EXPECT_EQ(GlobalHotkey::mode(), GlobalHotkey::Mode::combo);
    store->setValue(QStringLiteral("hotkeyMode"), QStringLiteral("Combo"));
    EXPECT_EQ(GlobalHotkey::mode(), GlobalHotkey::Mode::doubleCommand);
}

} // namespace
