#pragma once
// The "会议总结" rows: the switch (on exactly while the consent is given and the
// flag is set; a change writes the consent first, then the flag), the editor of
// the names the user is addressed by (every edit stored as typed; Tab leaves
// it), and the three explanations. Owns no state: all of it is the session's.
#include <QPointer>
#include <QWidget>

class CaptionState;
class QPlainTextEdit;
class VTNativeSwitch;

class SummarySettingsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int editorMinimumHeight = 72;
    static constexpr int editorMaximumHeight = 110;

    explicit SummarySettingsSection(CaptionState& state, QWidget* parent = nullptr);

    VTNativeSwitch* summarySwitch() const { return m_switch; }
    QPlainTextEdit* aliasesEditor() const { return m_editor; }

private:
    void showState();

    QPointer<CaptionState> m_state;
    VTNativeSwitch* m_switch;
    QPlainTextEdit* m_editor;
};
