// The general rows of the settings page: launch at login through the desktop's
// autostart folder, the main window at launch, and the records folder.
#include "SettingsTestSupport.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "mainwindow/common/ElidedLabel.h"
#include "mainwindow/settings/GeneralSettingsSection.h"
#include "shell/AutostartEntry.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using settings_test::SettingsFixture;

// Adds a TempHome, whose configHome() and documents() give the autostart and default records
// paths. withFolder builds a session script that stores transcriptDir.
class GeneralSettingsTest : public SettingsFixture {
protected:
    GeneralSettingsSection& general() { return *pane->general(); }

    QJsonObject withFolder(const QString& folder)
    {
        return QJsonObject{{QStringLiteral("preferences"), QJsonObject{{QStringLiteral("transcriptDir"), folder}}}};
    }

    // As a member of the derived fixture it is built after SettingsFixture but before any test
    // body, so every open() sees these paths.
    TempHome home; // the autostart folder and the default records folder live here
};

// Turning the switch on writes vantorel.desktop under configHome/autostart, and turning it off
// deletes the file. A fresh pane reads the switch from whether the file exists.
TEST_F(GeneralSettingsTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry)
{
    open({}, true);
    const QString entry = home.configHome() + QStringLiteral("/autostart/vantorel.desktop");
    ASSERT_EQ(AutostartEntry::path(), entry);
    VTNativeSwitch* launch = general().launchSwitch();
    EXPECT_FALSE(launch->isChecked());
    settings_test::flip(launch);
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(launch->isChecked());
    // reopen builds a new pane, so the earlier `launch` pointer belongs to the old one. From here
    // on the switch is reached through pane.
    reopen(true);
    EXPECT_TRUE(pane->general()->launchSwitch()->isChecked()) << "read from the entry on the next visit";
    settings_test::flip(pane->general()->launchSwitch());
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(pane->general()->launchSwitch()->isChecked());
}

// Creating the folder fails because a file has its name. The switch falls back to off and exactly
// one alert appears, with a title and a non-empty detail.
TEST_F(GeneralSettingsTest, AnAutostartFolderThatCannotBeMadeFlipsTheSwitchBackWithOneAlert)
{
    // A plain file where the folder should be: refused whatever the user's rights.
    QFile blocker(home.configHome() + QStringLiteral("/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open({}, true);
    VTNativeSwitch* launch = general().launchSwitch();
    settings_test::flip(launch);
    EXPECT_FALSE(launch->isChecked());
    const auto alerts = openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->text(), QStringLiteral("无法更改登录启动设置"));
    EXPECT_FALSE(alerts[0]->informativeText().isEmpty());
    alerts[0]->buttons()[0]->click();
    // Processing the deferred deletes destroys the dismissed alert before openAlerts() is asked
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(openAlerts().isEmpty());
    EXPECT_FALSE(pane->launchAtLogin().errorMessage().has_value());
}

// Only a stored false hides the main window at launch; a missing or non-Boolean value counts as
// on. Flipping the switch always stores the opposite Boolean.
TEST_F(GeneralSettingsTest, ShowMainOnLaunchIsOnUnlessStoredOff)
{
    struct Case {
        const char* what;
        QJsonValue stored;
        bool shown;
    };
    const Case cases[] = {
        {"never written", QJsonValue(QJsonValue::Undefined), true},
        {"not a Boolean", QJsonValue(QStringLiteral("no")), true},
        {"false", QJsonValue(false), false},
        {"true", QJsonValue(true), true},
    };
    for (const Case& c : cases) {
        QJsonObject preferences;
        // The "never written" case leaves the key out rather than storing an undefined value.
        if (!c.stored.isUndefined())
            preferences.insert(QStringLiteral("showMainOnLaunch"), c.stored);
        open(QJsonObject{{QStringLiteral("preferences"), preferences}});
        VTNativeSwitch* toggle = general().showMainSwitch();
        EXPECT_EQ(toggle->isChecked(), c.shown) << c.what;
        settings_test::flip(toggle);
        EXPECT_EQ(session->settings().boolean(QStringLiteral("showMainOnLaunch")), !c.shown) << c.what;
    }
    // There is no Dock row, and its setting is left alone.
    EXPECT_FALSE(session->settings().contains(QStringLiteral("showDockIcon")));
}

// Cancelling the dialog leaves transcriptDir untouched. Accepting stores the chosen path as given,
// spaces included.
TEST_F(GeneralSettingsTest, TheFolderDialogStoresAPlainPathOnAcceptOnly)
{
    QTemporaryDir base;
    const QString current = base.filePath(QStringLiteral("records"));
    const QString chosen = base.filePath(QStringLiteral("Team Meetings 2026"));
    ASSERT_TRUE(QDir().mkpath(current));
    ASSERT_TRUE(QDir().mkpath(chosen));
    open(withFolder(current));
    EXPECT_EQ(general().folderLabel()->fullText(), current);

    // Cancelled: nothing stored.
    general().changeFolderButton()->click();
    // QPointer turns null if the dialog is deleted, so ASSERT_TRUE fails rather than dereferencing
    // a dead dialog.
    QPointer<QFileDialog> dialog = general().folderDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择会议记录文件夹"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("选择"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    // Both sides are canonicalised so that symbolic links in the temporary path do not break the
    // comparison.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(current).canonicalPath());
    dialog->reject();
    EXPECT_EQ(session->settings().string(QStringLiteral("transcriptDir")), current);

    // Accepted: the plain path, spaces and all; nothing is created or moved.
    general().changeFolderButton()->click();
    dialog = general().folderDialog();
    ASSERT_TRUE(dialog);
    dialog->selectFile(chosen);
    // QFileDialog declares accept() protected. Calling it through QDialog uses the public
    // declaration, and the virtual call still runs QFileDialog's version.
    static_cast<QDialog*>(dialog.data())->accept();
    EXPECT_EQ(session->settings().string(QStringLiteral("transcriptDir")), chosen);
    EXPECT_EQ(general().folderLabel()->fullText(), chosen);
    EXPECT_FALSE(general().folderNote()->isVisible()) << "no session runs";
}

// Opening a missing folder first creates it, including the missing "gone" parent, and then records
// its URL in `opened`. With no stored folder, Documents/Vantorel under the temporary home is used.
TEST_F(GeneralSettingsTest, OpenFolderRecreatesADeletedFolderThenOpensIt)
{
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("gone/Meeting Records"));
    open(withFolder(folder));
    ASSERT_FALSE(QFileInfo::exists(folder));
    general().openFolderButton()->click();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder));

    // Without a stored folder: Documents/Vantorel.
    open();
    general().openFolderButton()->click();
    EXPECT_TRUE(QFileInfo(home.documents() + QStringLiteral("/Vantorel")).isDir());
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(home.documents() + QStringLiteral("/Vantorel")));
}

TEST_F(GeneralSettingsTest, AFolderChangedWhileCaptionsRunIsExplainedUntilTheSessionEnds)
{
    QTemporaryDir base;
    struct Case {
        const char* phase;
        bool note;
    };
    const Case cases[] = {{"running", true}, {"starting", true}, {"paused", true}, {"idle", false}};
    // Changing the folder in the running, starting or paused phase shows the note, and in idle it
    // does not. Clearing both the starting and running flags hides the note in each of the three
    // phases.
    for (const Case& c : cases) {
        QJsonObject script = withFolder(base.filePath(QStringLiteral("old")));
        script.insert(QStringLiteral("state"), QString::fromLatin1(c.phase));
        open(script);
        EXPECT_FALSE(general().folderNote()->isVisible()) << c.phase;
        general().changeFolderButton()->click();
        ASSERT_TRUE(general().folderDialog());
        general().folderDialog()->selectFile(base.path());
        static_cast<QDialog*>(general().folderDialog())->accept();
        EXPECT_EQ(general().folderNote()->isVisible(), c.note) << c.phase;
        if (c.note) {
            EXPECT_EQ(general().folderNote()->text(),
                      QStringLiteral("本次记录仍保存在原文件夹，新位置从下一次开始字幕时生效。"));
            state().setStarting(false);
            state().setRunning(false);
            EXPECT_FALSE(general().folderNote()->isVisible()) << c.phase;
        }
    }
}

// The path is far wider than the 160-pixel label, so the shown text keeps its start and end around
// an ellipsis (U+2026), while fullText() still holds the whole path.
TEST_F(GeneralSettingsTest, ALongPathIsShortenedInTheMiddle)
{
    const QString folder = QStringLiteral("/srv/shared/") + QString(20, QLatin1Char('x'))
        + QStringLiteral("/a/very/long/path/to/the/team/meeting/records/of/this/year/Vantorel");
    open(withFolder(folder));
    ElidedLabel* label = general().folderLabel();
    label->resize(160, label->height());
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("/srv"))) << qPrintable(label->text());
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("Vantorel"))) << qPrintable(label->text());
    EXPECT_TRUE(label->text().contains(QChar(0x2026)));
    EXPECT_EQ(label->fullText(), folder);
}

} // namespace
