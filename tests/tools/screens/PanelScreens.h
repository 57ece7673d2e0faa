#pragma once
// The tray panel for a scripted session state (idle, running, warning or
// paused), in light, dark or both side by side, for vt-panel and the tests.
// The output switcher lists two made-up devices (no sound server is asked);
// the footer shows the Ctrl+Alt+K combination. Header-only: every .cpp in
// tests/tools is a program of its own.
#include "foundation/ui/VTAppearance.h"
#include "shell/HotkeyDisplayRevision.h"
#include "shell/traypanel/MenuContent.h"
#include "shell/traypanel/OutputDeviceSource.h"
#include "support/FakeTrayPanel.h"
#include "support/RunTask.h"
#include "support/ScriptedSession.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>
#include <vector>

namespace panel_screens {

inline QStringList states()
{
    return {QStringLiteral("idle"), QStringLiteral("running"), QStringLiteral("warning"), QStringLiteral("paused")};
}

class SampleDevices final : public OutputDeviceSource {
public:
    QCoro::Task<AudioDevices::Listing> listing() override
    {
        AudioDevices::Listing listing;
        listing.devices = {{1, QStringLiteral("Built-in Audio Analog Stereo")}, {2, QStringLiteral("USB Headset")}};
        listing.defaultDevice = listing.devices.front();
        co_return listing;
    }
    QCoro::Task<bool> choose(uint32_t) override { co_return false; }
};

// `uiLanguage` empty: Simplified Chinese.
inline QJsonObject scriptFor(const QString& state, const QString& uiLanguage = {})
{
    QJsonObject preferences;
    preferences.insert(QStringLiteral("uiLanguage"), uiLanguage.isEmpty() ? QStringLiteral("zh-Hans") : uiLanguage);
    preferences.insert(QStringLiteral("meetingLocales"),
                       QJsonArray::fromStringList({QStringLiteral("en_US"), QStringLiteral("ja_JP")}));
    QJsonObject script;
    script.insert(QStringLiteral("preferences"), preferences);
    script.insert(QStringLiteral("signedIn"), state != QLatin1String("idle"));
    script.insert(QStringLiteral("state"), state == QLatin1String("warning") ? QStringLiteral("running") : state);
    script.insert(QStringLiteral("level"), 0.45);
    const QString status = state == QLatin1String("idle")     ? QStringLiteral("就绪")
                           : state == QLatin1String("paused") ? QStringLiteral("已暂停")
                                                              : QStringLiteral("正在听…");
    script.insert(QStringLiteral("status"), status);
    return script;
}

// The panels of one state, shown and settled in a window of their own.
class Scene {
public:
    Scene(const QString& state, const QString& appearance, const QString& uiLanguage = {})
        : m_services(inertTrayPanelServices(m_devices, m_captionWindow, m_revision))
    {
        m_window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(m_window.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->setAlignment(Qt::AlignTop);
        std::vector<MenuContent*> panels;
        for (const VTAppearanceMode mode : {VTAppearanceMode::Light, VTAppearanceMode::Dark}) {
            if (appearance != QLatin1String("both") && appearance != VTAppearance::name(mode))
                continue;
            auto session = std::make_unique<ScriptedSession>(scriptFor(state, uiLanguage));
            if (state == QLatin1String("warning"))
                session->state().setSilentTooLong(true);
            auto* panel = new MenuContent(session->state(), m_services, m_window.get());
            VTAppearance::force(panel, mode);
            row->addWidget(panel, 0, Qt::AlignTop);
            panels.push_back(panel);
            m_sessions.push_back(std::move(session));
        }
        for (MenuContent* panel : panels) {
            panel->refreshDevices();
            runTask(panel->devicesSettled());
        }
        m_window->show();
        QApplication::processEvents();
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus(); // a still picture shows no focus ring
        m_window->adjustSize();
        QApplication::processEvents();
    }
    ~Scene()
    {
        m_window.reset(); // the panels read their sessions until they are gone
        while (!m_sessions.empty())
            m_sessions.pop_back();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    QWidget& window() { return *m_window; }

private:
    SampleDevices m_devices;
    FakeCaptionWindow m_captionWindow;
    HotkeyDisplayRevision m_revision;
    TrayPanelServices m_services;
    std::vector<std::unique_ptr<ScriptedSession>> m_sessions;
    std::unique_ptr<QWidget> m_window;
};

} // namespace panel_screens
