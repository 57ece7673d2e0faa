#pragma once
// The glossary page: a help line, a monospaced editor bound both ways to the
// session's glossary (every keystroke stores the text; a change made elsewhere
// shows at once), and the live counter of lines and characters, in the warning
// colour above 80 lines or 4000 characters. Nothing is cut: the whole text is
// stored.
#include <QPointer>
#include <QWidget>

class CaptionState;
class QPlainTextEdit;
class VTLabel;

class GlossaryPage : public QWidget {
    Q_OBJECT
public:
    explicit GlossaryPage(CaptionState& state, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    VTLabel* counter() const { return m_counter; }
    VTLabel* helpLine() const { return m_help; }

protected:
    bool event(QEvent* event) override;

private:
    void showGlossary();
    void refreshEditorColours();
    void refreshCounter();

    QPointer<CaptionState> m_state;
    VTLabel* m_help;
    QPlainTextEdit* m_editor;
    VTLabel* m_counter;
};
