#pragma once
// A settings page over a scripted session in its own active window, with the
// service base pointed at a loopback stub, a launch-at-login controller whose
// system calls the test scripts, an update controller over the session's
// settings file, the opened URLs captured and Qt's own folder dialog.
#include "foundation/ui/DesignTestSupport.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "mainwindow/settings/SettingsPane.h"
#include "platform/SettingsStore.h"
#include "session/SessionTestEnvironment.h"
#include "shell/LaunchAtLoginController.h"
#include "shell/UpdaterController.h"
#include "support/ScriptedSession.h"
#include "support/StubServer.h"
#include "support/WaitUntil.h"

#include <QApplication>
#include <QJsonDocument>
#include <QMessageBox>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace settings_test {

// What the scripted launch-at-login item does.
struct LoginItem {
    bool enabled = false;
    std::optional<QString> failure; // every change fails with it while set
    int changes = 0;
};

// Flips a design-system switch as a mouse press on its capsule does.
inline void flip(VTNativeSwitch* control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->capsuleRect().center().toPoint());
}

inline QJsonObject zhHans(QJsonObject script = {})
{
    QJsonObject preferences = script.value(QStringLiteral("preferences")).toObject();
    if (!preferences.contains(QStringLiteral("uiLanguage")))
        preferences.insert(QStringLiteral("uiLanguage"), QStringLiteral("zh-Hans"));
    script.insert(QStringLiteral("preferences"), preferences);
    return script;
}

class SettingsFixture : public SessionTest {
protected:
    // Opens the page over a session made from `script`.
    void open(const QJsonObject& script = {}, bool liveLaunchAtLogin = false)
    {
        pane = nullptr;
        host.reset();
        session = std::make_unique<ScriptedSession>(zhHans(script));
        updater = std::make_unique<UpdaterController>(session->settings(), [this](const QString& h, const QString& t) {
            notices.append(h + QLatin1Char('|') + t);
        });
        reopen(liveLaunchAtLogin);
    }

    // A new page over the same session: a new visit.
    void reopen(bool liveLaunchAtLogin = false)
    {
        pane = nullptr;
        host.reset();
        SettingsPaneServices services;
        if (!liveLaunchAtLogin)
            services.launchAtLogin = [this](QObject* parent) {
                const auto change = [this](bool on) -> std::optional<QString> {
                    ++loginItem.changes;
                    if (loginItem.failure)
                        return loginItem.failure;
                    loginItem.enabled = on;
                    return std::nullopt;
                };
                return new LaunchAtLoginController([this] { return loginItem.enabled; },
                                                   [change] { return change(true); },
                                                   [change] { return change(false); }, parent);
            };
        services.updater = updater.get();
        services.general.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return true;
        };
        services.general.nativeFolderDialog = false;
        host = std::make_unique<QWidget>();
        host->resize(704, 900);
        auto* layout = new QVBoxLayout(host.get());
        pane = new SettingsPane(session->state(), std::move(services));
        layout->addWidget(pane);
        active = design_test::activate(host.get());
    }

    CaptionState& state() { return session->state(); }

    // Message boxes open now (the launch-at-login alert).
    static QList<QMessageBox*> openAlerts()
    {
        QList<QMessageBox*> boxes;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                boxes.append(box);
        }
        return boxes;
    }

    StubServer stub;
    ScopedEnv serviceUrl{"VANTOREL_TEST_SERVICE_URL", stub.baseUrl().toUtf8()};
    std::unique_ptr<ScriptedSession> session;
    std::unique_ptr<UpdaterController> updater;
    std::unique_ptr<QWidget> host;
    SettingsPane* pane = nullptr; // owned by the host
    LoginItem loginItem;
    QStringList notices;
    QList<QUrl> opened;
    bool active = false;
};

} // namespace settings_test
