#include "foundation/ui/VTEditorTabNavigation.h"

#include <QPlainTextEdit>
#include <QTextEdit>

VTEditorTabNavigation::VTEditorTabNavigation(QTextEdit* editor) : QObject(editor), m_editor(editor)
{
    m_previous = editor->tabChangesFocus();
    editor->setTabChangesFocus(true);
}

VTEditorTabNavigation::VTEditorTabNavigation(QPlainTextEdit* editor) : QObject(editor), m_editor(editor)
{
    m_previous = editor->tabChangesFocus();
    editor->setTabChangesFocus(true);
}

VTEditorTabNavigation::~VTEditorTabNavigation()
{
    // When the editor is deleted, Qt deletes this child inside ~QWidget, after
    // the editor's own destructor has run: the object is a plain QWidget by
    // then, the casts find no editor and there is nothing left to restore.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(m_editor.data()))
        plain->setTabChangesFocus(m_previous);
    else if (auto* rich = qobject_cast<QTextEdit*>(m_editor.data()))
        rich->setTabChangesFocus(m_previous);
}
