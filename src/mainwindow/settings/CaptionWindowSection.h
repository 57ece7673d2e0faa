#pragma once
// The "字幕窗" rows: where captions appear and how they look. Every control
// reads and writes one property of the session (its setter stores and applies
// it); the surface is chosen only through selectCaptionSurface(). Which rows
// exist follows the surface and the mode (CaptionWindowRules): the rows are
// built anew when either changes, and only their values follow other changes,
// so a control in use is never replaced under the pointer.
//
// Screen sharing: no X11 or Wayland desktop can keep a window out of a shared
// screen, so its switch shows the stored value, disabled, over a note that
// says so instead of a promise.
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class CaptionSettingRow;
class CaptionState;
class QSlider;
class QVBoxLayout;
class VTLabel;
class VTNativeSwitch;
class VTSegmentedPicker;

class CaptionWindowSection : public QWidget {
    Q_OBJECT
public:
    explicit CaptionWindowSection(CaptionState& state, QWidget* parent = nullptr);

    // The picker rows now, in order.
    QList<CaptionSettingRow*> pickerRows() const;
    // The titles of every row now, in order (picker rows, the opacity label,
    // the switches), for tests.
    QStringList rowTitles() const;
    CaptionSettingRow* pickerRow(const QString& title) const;
    VTLabel* surfaceHint() const { return m_hint; }
    QSlider* opacitySlider() const { return m_opacity; }
    VTLabel* opacityLabel() const { return m_opacityLabel; }
    VTNativeSwitch* clickThroughSwitch() const { return m_clickThrough; }
    VTNativeSwitch* screenShareSwitch() const { return m_screenShare; }
    VTLabel* screenShareNote() const { return m_screenShareNote; }

    // "背景不透明度 %@%" for an opacity (looked up).
    static QString opacityText(double opacity);

private:
    struct Picker {
        CaptionSettingRow* row;
        VTSegmentedPicker* picker;
        std::function<QString()> read;
        std::function<QString(const QString&)> label; // source text of a value
    };

    void rebuild();
    void refresh();
    void addPicker(QVBoxLayout* rows, const QString& title, VTSegmentedPicker* picker, std::function<QString()> read,
                   std::function<void(const QString&)> write, std::function<QString(const QString&)> label);
    void addSizePicker(QVBoxLayout* rows, const char* title, const char* low, const char* high,
                       std::function<QString()> read, std::function<void(const QString&)> write);

    QPointer<CaptionState> m_state;
    QWidget* m_content = nullptr;
    QList<Picker> m_pickers;
    QStringList m_titles;
    VTLabel* m_hint = nullptr;
    QSlider* m_opacity = nullptr;
    VTLabel* m_opacityLabel = nullptr;
    VTNativeSwitch* m_clickThrough = nullptr;
    VTNativeSwitch* m_screenShare = nullptr;
    VTLabel* m_screenShareNote = nullptr;
    bool m_syncing = false;
};
