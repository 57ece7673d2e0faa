#pragma once
// A user who has finished the first run and signed in, for tests that start the
// application itself: its settings in the temporary home, its token in the keyring
// (the private Secret Service must already run), and the environment the
// application runs in on the test's display and sound server.
#include "platform/SecretStore.h"
#include "platform/SettingsStore.h"
#include "session/SessionTokenStore.h"
#include "support/TempHome.h"

#include <QProcessEnvironment>
#include <QString>

#include <string>

namespace SignedInUser {

// English meetings, records in ~/records, no main window at launch.
inline void writeSettings(const TempHome& home, const QString& token)
{
    SettingsStore settings(home.configHome() + QStringLiteral("/vantorel/settings.json"));
    settings.setValue(QStringLiteral("onboarded"), true);
    settings.setValue(QStringLiteral("showMainOnLaunch"), false);
    settings.setValue(QStringLiteral("locale"), QStringLiteral("en-US"));
    settings.setValue(QStringLiteral("transcriptDir"), home.home() + QStringLiteral("/records"));
    SessionTokenStore tokens{SecretStore::system()};
    tokens.save(token, settings);
}

// `base` (the sound server's environment) with the display, the private runtime
// folder, the Chinese UI, the stub service and `loggingRules`.
inline QProcessEnvironment environment(QProcessEnvironment base, const std::string& display, const TempHome& home,
                                       const QString& serviceUrl, const QString& loggingRules)
{
    base.insert(QStringLiteral("DISPLAY"), QString::fromStdString(display));
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.runtimeDir());
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.insert(QStringLiteral("LANGUAGE"), QStringLiteral("zh_CN"));
    base.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    base.insert(QStringLiteral("VANTOREL_TEST_SERVICE_URL"), serviceUrl);
    return base;
}

} // namespace SignedInUser
