#pragma once
// Makes Tab and Shift-Tab move the keyboard focus out of a multi-line editor to
// the next or previous control, as in a single-line field, instead of typing a
// tab character. Every other key behaves as before. The component is a child of
// the editor; deleting it restores the editor's previous Tab behaviour.
#include <QObject>
#include <QPointer>

class QPlainTextEdit;
class QTextEdit;

class VTEditorTabNavigation : public QObject {
    Q_OBJECT
public:
    explicit VTEditorTabNavigation(QTextEdit* editor);
    explicit VTEditorTabNavigation(QPlainTextEdit* editor);
    ~VTEditorTabNavigation() override;

private:
    QPointer<QTextEdit> m_textEdit;
    QPointer<QPlainTextEdit> m_plainEdit;
    bool m_previous = false;
};
