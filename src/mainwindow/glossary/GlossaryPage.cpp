/*
 * Builds the glossary page and keeps its editor and the session glossary in step both ways. Edits
 * in the editor are stored into the state, and glossaryChanged from the state reloads the editor.
 * Each direction compares the texts first, so the two signals never bounce back and forth. The
 * counter is recomputed after either direction, and the editor palette is refreshed on an
 * appearance change and on show.
 */
#include "mainwindow/glossary/GlossaryPage.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTEditorTabNavigation.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/common/OutlinedEditorFrame.h"
#include "mainwindow/glossary/GlossaryCount.h"
#include "session/CaptionState.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
// Shared by the outline frame and the focus ring, so both draw the same corner.
constexpr int editorRadius = 6;

} // namespace

GlossaryPage::GlossaryPage(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_help(new VTLabel(L10n::tr(QStringLiteral("每行一条。纯词条 = 保留原文（人名、项目名）；「原词 → 译法」= 指定翻译。")),
                         VTColor::textSecondary()))
    , m_editor(new QPlainTextEdit)
    , m_counter(new VTLabel({}, VTColor::textSecondary()))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 12, 32, 12);
    column->setSpacing(8);

    QFont caption = m_help->font();
    caption.setPixelSize(11);
    m_help->setFont(caption);
    m_help->setWordWrap(true);
    m_help->setTextFormat(Qt::PlainText);
    column->addWidget(m_help);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(13);
    m_editor->setFont(mono);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->document()->setDocumentMargin(6);
    m_editor->setAccessibleName(L10n::tr(QStringLiteral("术语表")));
    m_editor->setAccessibleDescription(m_help->text());
    // Together with the transparent Base set in refreshEditorColours, this lets the frame's
    // background show through the text area.
    m_editor->viewport()->setAutoFillBackground(false);
    new VTEditorTabNavigation(m_editor);
    auto* frame = new OutlinedEditorFrame(m_editor, editorRadius);
    VTFocusRing::attach(m_editor, editorRadius);
    column->addWidget(frame, 1);

    m_counter->setFont(caption);
    m_counter->setTextFormat(Qt::PlainText);
    column->addWidget(m_counter);

    // Filled before textChanged is connected, so the first setPlainText does not write back into
    // the state.
    showGlossary();
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        // The comparison stops the echo: storing the text emits glossaryChanged, and showGlossary
        // then finds the editor already equal and leaves it alone.
        if (m_state && m_editor->toPlainText() != m_state->glossary())
            m_state->setGlossary(m_editor->toPlainText());
        refreshCounter();
    });
    connect(&state, &CaptionState::glossaryChanged, this, &GlossaryPage::showGlossary);
}

void GlossaryPage::showGlossary()
{
    if (!m_state)
        return;
    const QString text = m_state->glossary();
    // Only a differing text is loaded, so the cursor is not reset while the user types; a loaded
    // text puts the cursor at its end.
    if (m_editor->toPlainText() != text) {
        m_editor->setPlainText(text);
        m_editor->moveCursor(QTextCursor::End);
    }
    refreshCounter();
}

bool GlossaryPage::event(QEvent* event)
{
    if (event->type() == VTAppearance::changeEventType() || event->type() == QEvent::Show)
        refreshEditorColours();
    return QWidget::event(event);
}

void GlossaryPage::refreshEditorColours()
{
    QPalette pal = m_editor->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, Qt::transparent);
        pal.setColor(group, QPalette::Window, VTColor::surfaceBase().resolve(this));
        pal.setColor(group, QPalette::Button, VTColor::surfaceRaised().resolve(this));
        pal.setColor(group, QPalette::Text, VTColor::textPrimary().resolve(this));
        pal.setColor(group, QPalette::Highlight, VTColor::surfaceSelected().resolve(this));
        pal.setColor(group, QPalette::HighlightedText, VTColor::textPrimary().resolve(this));
    }
    m_editor->setPalette(pal);
}

void GlossaryPage::refreshCounter()
{
    // Counts the stored text while the state exists, and falls back to the editor's text once the
    // state is gone.
    const GlossaryCount count = GlossaryCount::of(m_state ? m_state->glossary() : m_editor->toPlainText());
    m_counter->setText(count.text());
    m_counter->setColour(count.overLimit() ? VTColor::warning() : VTColor::textSecondary());
}
