#pragma once
// The "快捷键" rows: the kind of hotkey (a double tap of the left Super key or a
// combination), what that kind needs (the recorder, or whether the keyboard can
// be listened to), and the line saying which hotkey is in force, which follows
// every reinstall. Where no program may register a global hotkey (a Wayland
// session) one plain text replaces the last two: bind `vantorel --toggle` in
// the desktop's keyboard settings.
#include "mainwindow/settings/HotkeyBackend.h"
#include "mainwindow/settings/HotkeyRecorder.h"

#include <QPointer>
#include <QWidget>

class CaptionState;

class QVBoxLayout;
class VTButton;
class VTLabel;
class VTSegmentedPicker;
struct SettingsViewState;

class HotkeySection : public QWidget {
    Q_OBJECT
public:
    HotkeySection(CaptionState& state, SettingsViewState& view, HotkeyBackend backend = HotkeyBackend::standard(),
                  QWidget* parent = nullptr);

    VTSegmentedPicker* modePicker() const { return m_mode; }
    // The detail now: the recorder (combination), or the texts of the double tap.
    HotkeyRecorder* recorder() const { return m_recorder; }
    VTLabel* detailLabel() const { return m_detail; }
    VTButton* grantButton() const { return m_grant; }
    VTLabel* statusLabel() const { return m_status; }

private:
    void chooseMode(HotkeyMode mode);
    void grant();
    void rebuild();
    void refreshStatus();

    QPointer<CaptionState> m_state;
    SettingsViewState& m_view;
    HotkeyBackend m_backend;
    VTSegmentedPicker* m_mode;
    QWidget* m_detailBox = nullptr;
    QPointer<HotkeyRecorder> m_recorder;
    VTLabel* m_detail = nullptr;
    VTButton* m_grant = nullptr;
    VTLabel* m_status;
    QVBoxLayout* m_column;
};
