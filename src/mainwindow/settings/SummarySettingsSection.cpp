/*
 * Mirrors the session's summary settings in a switch and an alias editor. User input is written to
 * CaptionState through two lambdas. Three CaptionState signals call showState, which reads
 * everything back. Both directions compare values before writing, so a change coming back from the
 * session does not start another write.
 */
#include "mainwindow/settings/SummarySettingsSection.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTEditorTabNavigation.h"
#include "foundation/ui/VTFocusRing.h"
#include "foundation/ui/VTLabel.h"
#include "foundation/ui/VTNativeSwitch.h"
#include "mainwindow/common/OutlinedEditorFrame.h"
#include "mainwindow/settings/SettingsSection.h"
#include "session/CaptionState.h"
#include "views/InputColours.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
constexpr int editorRadius = 6;

} // namespace

SummarySettingsSection::SummarySettingsSection(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_switch(new VTNativeSwitch(L10n::tr(QStringLiteral("自动生成会议要点"))))
    , m_editor(new QPlainTextEdit)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    m_switch->setControlSize(VTControlSize::Small);
    column->addWidget(m_switch);
    // m_state is a QPointer, so nothing is written once the session is gone. Consent is written
    // first, then the enabled flag.
    connect(m_switch, &VTNativeSwitch::changed, this, [this](bool on) {
        if (!m_state)
            return;
        m_state->setSummaryConsent(on ? MeetingSummaryConsent::enabled : MeetingSummaryConsent::disabled);
        m_state->setMeetingSummariesEnabled(on);
    });

    const QString aliasesTitle = L10n::tr(QStringLiteral("我的会议称呼"));
    column->addWidget(settingsText(VTColor::textSecondary(), 11, aliasesTitle));

    QFont body = m_editor->font();
    body.setPixelSize(13);
    m_editor->setFont(body);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->document()->setDocumentMargin(4);
    m_editor->setAccessibleName(aliasesTitle);
    m_editor->viewport()->setAutoFillBackground(false);
    vtInputColours(m_editor);
    new VTEditorTabNavigation(m_editor);
    VTFocusRing::attach(m_editor, editorRadius);
    auto* frame = new OutlinedEditorFrame(m_editor, editorRadius);
    frame->setMinimumHeight(editorMinimumHeight);
    frame->setMaximumHeight(editorMaximumHeight);
    column->addWidget(frame);
    // When showState calls setPlainText, textChanged also fires; the comparison stops that text
    // from being written back to the session unchanged.
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_state && m_editor->toPlainText() != m_state->summaryAliasesText())
            m_state->setSummaryAliasesText(m_editor->toPlainText());
    });

    column->addWidget(settingsText(VTColor::textSecondary(), 11, L10n::tr(QStringLiteral("每行一个称呼，最多 10 个。"))));
    column->addWidget(settingsText(VTColor::textSecondary(), 11, L10n::tr(QStringLiteral(
        "只有会议中明确提到这些称呼的内容才会归到“与你相关”；没有名字的“你来做”暂时无法可靠判断。"))));
    column->addWidget(settingsText(VTColor::textSecondary(), 11, L10n::tr(QStringLiteral(
        "音频不会上传。会议文字和你填写的称呼会发送到 Vantorel，并转交 OpenAI 生成总结；服务器不保存内容。"
        "关闭会议总结不会关闭本机会议记录。"))));

    // Each of the three signals refreshes the whole section: switch and editor alike.
    for (auto changed : {&CaptionState::summaryConsentChanged, &CaptionState::meetingSummariesEnabledChanged,
                         &CaptionState::summaryAliasesTextChanged})
        connect(&state, changed, this, &SummarySettingsSection::showState);
    showState();
}

void SummarySettingsSection::showState()
{
    if (!m_state)
        return;
    // On only when both hold: consent enabled but the flag false shows the switch off.
    const bool on = m_state->summaryConsent() == MeetingSummaryConsent::enabled && m_state->meetingSummariesEnabled();
    // Only a differing value is set, so a state that already matches leaves the switch untouched.
    if (m_switch->isChecked() != on)
        m_switch->setChecked(on);
    const QString aliases = m_state->summaryAliasesText();
    // The text is replaced only when it differs, so echoes of the user's own typing keep the
    // cursor where it is. After a real replacement, the cursor goes to the end.
    if (m_editor->toPlainText() != aliases) {
        m_editor->setPlainText(aliases);
        m_editor->moveCursor(QTextCursor::End);
    }
}
