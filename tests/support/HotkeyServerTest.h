#pragma once
// A fixture for tests of the real global hotkey: a private Xvfb, the hotkey's
// settings in a store of the temporary home, and a toggle action that counts.
// Everything the hotkey keeps process-wide is put back after each test.
#include "platform/SettingsStore.h"
#include "shell/GlobalHotkey.h"
#include "support/TempHome.h"
#include "support/XServer.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>

class HotkeyServerTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start("640x480x24")) << server.errorText();
        store = std::make_unique<SettingsStore>(tempHome.configHome() + QStringLiteral("/hotkey.json"));
        GlobalHotkey::setSettings(store.get());
        GlobalHotkey::setToggleAction([this] { ++toggles; });
    }
    void TearDown() override
    {
        GlobalHotkey::resetForTesting();
        GlobalHotkey::setSettings(nullptr);
        GlobalHotkey::setToggleAction({});
    }

    // Stores a hotkey as the settings page does; GlobalHotkey::reinstall() puts it in force.
    void storeHotkey(const char* mode, std::optional<int> keyCode = {}, std::optional<int> modifiers = {})
    {
        store->setValue(QStringLiteral("hotkeyMode"), QString::fromLatin1(mode));
        if (keyCode)
            store->setValue(QStringLiteral("hotkeyKeyCode"), *keyCode);
        if (modifiers)
            store->setValue(QStringLiteral("hotkeyModifiers"), *modifiers);
    }

    XServer server;
    std::unique_ptr<SettingsStore> store;
    int toggles = 0;
};
