#pragma once
// The "常规" rows: launch at login (through the page's LaunchAtLoginController),
// the main window at launch ("showMainOnLaunch", on unless stored false) and
// the records folder: its plain path shortened in the middle, "打开文件夹"
// (creates the folder, then opens it) and "更改…" (a folder dialog; the chosen
// plain path is stored under "transcriptDir" on accept only, nothing is moved).
//
// A folder changed while captions run or start does not reach the running
// session, which keeps writing where it began: the section says so under the
// row until the session ends.
//
// There is no Dock on this desktop (the window sits in the taskbar while open),
// so "showDockIcon" has no row here and is left as stored.
#include <QFileDialog>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class CaptionState;
class ElidedLabel;
class LaunchAtLoginController;

class VTButton;
class VTLabel;
class VTNativeSwitch;

class GeneralSettingsSection : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // Opens a folder in the file manager (QDesktopServices by default).
        std::function<bool(const QUrl&)> openUrl;
        // False: the folder dialog is Qt's own, not the desktop's.
        bool nativeFolderDialog = true;
    };

    GeneralSettingsSection(CaptionState& state, LaunchAtLoginController& launchAtLogin, Services services,
                           QWidget* parent = nullptr);

    // The records folder as the settings name it now.
    QString recordsFolder() const;
    // Opens the folder dialog (window-modal, returns at once).
    void chooseTranscriptDir();
    QFileDialog* folderDialog() const { return m_dialog; }

    VTNativeSwitch* launchSwitch() const { return m_launch; }
    VTNativeSwitch* showMainSwitch() const { return m_showMain; }
    ElidedLabel* folderLabel() const { return m_path; }
    VTButton* openFolderButton() const { return m_open; }
    VTButton* changeFolderButton() const { return m_change; }
    VTLabel* folderNote() const { return m_note; }

    // Creates `folder` with its missing parents (a failure is ignored) and asks
    // `openUrl` to open it.
    static void openFolder(const QString& folder, const std::function<bool(const QUrl&)>& openUrl);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void storeFolder(const QString& path);
    void refreshFolder();

    QPointer<CaptionState> m_state;
    QPointer<LaunchAtLoginController> m_launchAtLogin;
    Services m_services;
    VTNativeSwitch* m_launch;
    VTNativeSwitch* m_showMain;
    ElidedLabel* m_path;
    VTButton* m_open;
    VTButton* m_change;
    VTLabel* m_note;
    QPointer<QFileDialog> m_dialog;
    bool m_changedWhileLive = false;
};
