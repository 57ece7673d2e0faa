#include "foundation/ui/VTEditorTabNavigation.h"

#include <QPlainTextEdit>
#include <QTextEdit>

VTEditorTabNavigation::VTEditorTabNavigation(QTextEdit* editor) : QObject(editor), m_textEdit(editor)
{
    m_previous = editor->tabChangesFocus();
    editor->setTabChangesFocus(true);
}

VTEditorTabNavigation::VTEditorTabNavigation(QPlainTextEdit* editor) : QObject(editor), m_plainEdit(editor)
{
    m_previous = editor->tabChangesFocus();
    editor->setTabChangesFocus(true);
}

VTEditorTabNavigation::~VTEditorTabNavigation()
{
    if (m_textEdit)
        m_textEdit->setTabChangesFocus(m_previous);
    if (m_plainEdit)
        m_plainEdit->setTabChangesFocus(m_previous);
}
