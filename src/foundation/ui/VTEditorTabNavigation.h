#pragma once
// Makes Tab and Shift-Tab move the keyboard focus out of a multi-line editor to
// the next or previous control, as in a single-line field, instead of typing a
// tab character. Every other key behaves as before. The component is a child of
// the editor; deleting it restores the editor's previous Tab behaviour.
#include <QObject>
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QTextEdit;

class VTEditorTabNavigation : public QObject {
    Q_OBJECT
public:
    explicit VTEditorTabNavigation(QTextEdit* editor);
    explicit VTEditorTabNavigation(QPlainTextEdit* editor);
    ~VTEditorTabNavigation() override;

private:
    // Kept as a QWidget: while the editor is being destroyed it is no longer
    // an editor (see the destructor).
    QPointer<QWidget> m_editor;
    bool m_previous = false;
};
