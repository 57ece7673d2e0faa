#pragma once
// The "更新" rows. Updates come with the system's packages, so the two
// automatic switches show off and cannot be changed, with a note saying
// where updates come from; "检查更新…" says the same; then the running
// version. Nothing is ever checked, so there is no "last checked" line.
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
    VTLabel* noteLabel() const { return m_note; }
    VTLabel* versionLabel() const { return m_version; }

private:
    QPointer<UpdaterController> m_updater;
    VTNativeSwitch* m_checks;
    VTNativeSwitch* m_downloads;
    VTButton* m_check;
    VTLabel* m_note;
    VTLabel* m_version;
};
