// The update stand-in: two switches kept in the settings, and a check that only
// says where updates come from.
#include "foundation/L10n.h"
#include "platform/SettingsStore.h"
#include "shell/UpdaterController.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class UpdaterControllerTest : public TempHomeTest {
protected:
    // Each test reads and writes the settings file under its own temporary config home.
    QString file() const { return tempHome.configHome() + QStringLiteral("/vantorel/settings.json"); }
};

// The inner block destroys the first store and controller before the file is reopened, so the
// later reads come from the file and not from memory.
TEST_F(UpdaterControllerTest, FlagsDefaultOffAndSurviveANewStoreOverTheSameFile)
{
    {
        SettingsStore settings(file());
        UpdaterController updater(settings, [](const QString&, const QString&) {});
        EXPECT_FALSE(updater.automaticallyChecksForUpdates());
        EXPECT_FALSE(updater.automaticallyDownloadsUpdates());
        EXPECT_TRUE(updater.canCheckForUpdates());
        EXPECT_EQ(updater.lastUpdateCheckDate(), std::nullopt);

        QSignalSpy checks(&updater, &UpdaterController::automaticallyChecksForUpdatesChanged);
        QSignalSpy downloads(&updater, &UpdaterController::automaticallyDownloadsUpdatesChanged);
        updater.setAutomaticallyChecksForUpdates(true);
        updater.setAutomaticallyChecksForUpdates(true);
        updater.setAutomaticallyDownloadsUpdates(true);
        updater.setAutomaticallyDownloadsUpdates(false);
        updater.setAutomaticallyDownloadsUpdates(true);
        // Setting a value that is already set sends no signal: checks goes true twice for one
        // signal, while downloads goes true, false, true for three.
        EXPECT_EQ(checks.count(), 1);
        EXPECT_EQ(downloads.count(), 3);
    }
    SettingsStore reopened(file());
    UpdaterController updater(reopened, [](const QString&, const QString&) {});
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_TRUE(updater.automaticallyDownloadsUpdates());
    updater.setAutomaticallyChecksForUpdates(false);
    // The default of true means a missing key would fail this check; only a stored false passes.
    EXPECT_FALSE(SettingsStore(file()).boolean(QStringLiteral("automaticallyChecksForUpdates")).value_or(true));
}

// Only a stored boolean counts: the string "true" and the integer 1 both read as off.
TEST_F(UpdaterControllerTest, AStoredValueOfAnotherKindReadsAsOff)
{
    SettingsStore settings(file());
    settings.setValue(QStringLiteral("automaticallyChecksForUpdates"), QStringLiteral("true"));
    settings.setValue(QStringLiteral("automaticallyDownloadsUpdates"), 1);
    UpdaterController updater(settings, [](const QString&, const QString&) {});
    EXPECT_FALSE(updater.automaticallyChecksForUpdates());
    EXPECT_FALSE(updater.automaticallyDownloadsUpdates());
}

TEST_F(UpdaterControllerTest, CheckShowsTheRunningVersionAndWhereUpdatesComeFrom)
{
    const QString savedVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    SettingsStore settings(file());
    QStringList shown;
    // The callback receives the heading and the body text, in that order, and records both for
    // comparison.
    UpdaterController updater(settings, [&](const QString& heading, const QString& text) { shown << heading << text; });
    updater.checkForUpdates();
    EXPECT_EQ(shown, QStringList({QStringLiteral("Vantorel 9.8.7"),
                                  QStringLiteral("Vantorel 随系统软件包更新，不会自行下载或安装。")}));

    L10n::setUiLanguage(QStringLiteral("en"));
    shown.clear();
    updater.checkForUpdates();
    // Chinese is restored before the assertion, so a failing check does not leave the next test in
    // English.
    L10n::setUiLanguage(QStringLiteral("zh-Hans"));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].contains(QStringLiteral("packages"))) << qPrintable(shown[1]);

    // Without an application version, the build's own.
    QCoreApplication::setApplicationVersion(QString());
    // The macro is a string literal, so it joins the product name at compile time to form the
    // expected heading.
    EXPECT_EQ(UpdaterController::versionHeading(), QStringLiteral("Vantorel " VANTOREL_TEST_PROJECT_VERSION));
    QCoreApplication::setApplicationVersion(savedVersion);
}

// Each temporary home drops the process-wide store; the shared controller must
// use the store of the home in force, never one that was dropped.
TEST_F(UpdaterControllerTest, TheSharedInstanceFollowsTheStandardStoreOfTheHomeInForce)
{
    // The shared controller writes to the standard store of the home in force at that moment.
    UpdaterController::shared().setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(SettingsStore::standard().boolean(QStringLiteral("automaticallyChecksForUpdates")).value_or(false));
    {
        TempHome other;
        // Inside the new home the standard store is a fresh one, so the flag written just before
        // reads as off here.
        EXPECT_FALSE(UpdaterController::shared().automaticallyChecksForUpdates());
        UpdaterController::shared().setAutomaticallyDownloadsUpdates(true);
        EXPECT_TRUE(SettingsStore(other.configHome() + QStringLiteral("/vantorel/settings.json"))
                        .boolean(QStringLiteral("automaticallyDownloadsUpdates"))
                        .value_or(false));
    }
    // Once the inner home is gone, the first home's values are seen again: checks stays on, and
    // downloads is off because that write went to the other home's file.
    EXPECT_TRUE(UpdaterController::shared().automaticallyChecksForUpdates());
    EXPECT_FALSE(UpdaterController::shared().automaticallyDownloadsUpdates());
}

} // namespace
