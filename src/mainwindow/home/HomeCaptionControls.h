#pragma once
// The quick controls under the caption preview: the start/stop button, the
// pause/resume button (only while a session runs), the compact-captions switch
// and the choice of caption lines. It owns no session state: it shows the flags
// and values it is given and reports presses and choices as signals.
//
// One row when it fits the width, else the buttons above the options; the line
// choice is a segmented picker when that fits, else a drop-down. Main thread.
#include <QString>
#include <QWidget>

class HomeSymbolButton;
class QBoxLayout;
class QComboBox;
class VTNativeSwitch;
class VTSegmentedPicker;

struct HomeCaptionControlFlags {
    bool active = false;     // running or starting: the primary button stops
    bool running = false;    // the pause button exists
    bool paused = false;     // the pause button resumes
    bool transition = false; // a language switch or resume is under way: no pause press

    bool operator==(const HomeCaptionControlFlags&) const = default;
};

class HomeCaptionControls : public QWidget {
    Q_OBJECT
public:
    explicit HomeCaptionControls(QWidget* parent = nullptr);

    void setFlags(const HomeCaptionControlFlags& flags);
    HomeCaptionControlFlags flags() const { return m_flags; }
    void setCompact(bool compact);
    void setDisplay(const QString& display);

    HomeSymbolButton* primaryButton() const { return m_primary; }
    HomeSymbolButton* pauseButton() const { return m_pause; }
    VTNativeSwitch* compactSwitch() const { return m_compact; }
    VTSegmentedPicker* displayPicker() const { return m_picker; }
    QComboBox* displayMenu() const { return m_menu; }
    // The arrangement chosen for the current width.
    bool isNarrow() const { return m_narrow; }
    bool usesDisplayMenu() const { return m_usesMenu; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void toggleRequested();
    void pauseRequested();
    void compactToggled(bool compact);
    void displayChosen(const QString& display);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshButtons();
    void arrange(int width);
    int actionWidth() const;
    int optionWidth(bool withMenu) const;

    HomeCaptionControlFlags m_flags;
    QWidget* m_actions;
    QWidget* m_options;
    QBoxLayout* m_layout;
    HomeSymbolButton* m_primary;
    HomeSymbolButton* m_pause;
    VTNativeSwitch* m_compact;
    VTSegmentedPicker* m_picker;
    QComboBox* m_menu;
    bool m_narrow = false;
    bool m_usesMenu = false;
};
