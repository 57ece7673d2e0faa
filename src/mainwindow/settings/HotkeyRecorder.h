#pragma once
// Records a key combination for the global hotkey: "组合键", a record button
// (at least 140 px: "请按下组合键…" while recording, else the stored
// combination), "取消" while recording, the hint, and a warning line. While
// recording it filters this application's key presses (HotkeyRecorderRules):
// a refused press shows why and recording goes on; an accepted one stores the
// key code and the modifiers, then reinstalls the hotkey once, and calls
// onChange. Hiding or deleting the recorder stops it, so no filter is left
// behind.
#include "mainwindow/settings/HotkeyBackend.h"

#include <QWidget>

#include <functional>

class SettingsStore;
class VTButton;
class VTLabel;

class HotkeyRecorder : public QWidget {
    Q_OBJECT
public:
    HotkeyRecorder(SettingsStore& settings, HotkeyBackend backend, std::function<void()> onChange,
                   QWidget* parent = nullptr);
    ~HotkeyRecorder() override;

    bool isRecording() const { return m_recording; }
    void start();
    void stop();

    VTButton* recordButton() const { return m_record; }
    VTButton* cancelButton() const { return m_cancel; }
    VTLabel* hintLabel() const { return m_hint; }
    VTLabel* warningLabel() const { return m_warning; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    SettingsStore& m_settings;
    HotkeyBackend m_backend;
    std::function<void()> m_onChange;
    bool m_recording = false;
    QString m_display;
    VTButton* m_record;
    VTButton* m_cancel;
    VTLabel* m_hint;
    VTLabel* m_warning;
};
