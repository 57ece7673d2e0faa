#pragma once
// The "更新" rows over the application's update controller: the two automatic
// switches (downloading can only change while checking is on), "检查更新…",
// the time of the last check when there is one, and the running version.
// Values are read from the controller whenever they change; nothing is copied.
#include <QPointer>
#include <QWidget>

class QAbstractButton;
class UpdaterController;
class VTButton;
class VTLabel;
class VTNativeSwitch;

class UpdateSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit UpdateSettingsSection(UpdaterController& updater, QWidget* parent = nullptr);

    // "当前版本 %@": the application's version, or "?" without one.
    static QString versionText();

    VTNativeSwitch* checksSwitch() const { return m_checks; }
    VTNativeSwitch* downloadsSwitch() const { return m_downloads; }
    VTButton* checkButton() const { return m_check; }
    VTLabel* lastCheckLabel() const { return m_lastCheck; }
    VTLabel* versionLabel() const { return m_version; }

private:
    void showState();

    QPointer<UpdaterController> m_updater;
    VTNativeSwitch* m_checks;
    VTNativeSwitch* m_downloads;
    VTButton* m_check;
    VTLabel* m_lastCheck;
    VTLabel* m_version;
};
