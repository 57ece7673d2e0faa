/*
 * Builds the consent card inside a home group box: a lead text, a smaller privacy note and two
 * buttons. Each button writes a consent value and the matching summaries flag into the
 * CaptionState. The state's summaryConsentChanged signal then runs follow, which hides the card
 * once the consent is no longer undecided. follow also runs once at the end of construction, so a
 * card built after a decision starts out hidden.
 */
#include "mainwindow/home/SummaryConsentCard.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/home/HomeGroupBox.h"
#include "session/CaptionState.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

SummaryConsentCard::SummaryConsentCard(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_enable(new VTButton(VTButton::Style::Filled, L10n::tr(QStringLiteral("生成会议总结"))))
    , m_decline(new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("暂不使用"))))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new HomeGroupBox(QStringLiteral("list.bullet.clipboard"), L10n::tr(QStringLiteral("会议总结")));
    outer->addWidget(box);
    QVBoxLayout* content = box->contentLayout();
    content->setSpacing(10);

    auto* lead = new VTLabel(L10n::tr(QStringLiteral("Vantorel 可以在会议中持续整理要点，并在停止字幕后生成最终总结。")),
                             VTColor::textPrimary());
    lead->setWordWrap(true);
    lead->setTextFormat(Qt::PlainText);
    content->addWidget(lead);
    auto* privacy = new VTLabel(
        L10n::tr(QStringLiteral("音频不会上传。会议文字和你填写的称呼会发送到 Vantorel，并转交 OpenAI "
                                "生成总结；服务器不保存内容。关闭会议总结不会关闭本机会议记录。")),
        VTColor::textSecondary());
    QFont small = privacy->font();
    small.setPixelSize(11);
    privacy->setFont(small);
    privacy->setWordWrap(true);
    privacy->setTextFormat(Qt::PlainText);
    content->addWidget(privacy);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    vtPrimaryButton(m_enable, false);
    buttons->addWidget(m_enable);
    buttons->addWidget(m_decline);
    buttons->addStretch();
    content->addLayout(buttons);

    // m_state is a QPointer, so a click after the state is gone does nothing. The consent is
    // stored first; its change signal reaches follow, which hides the card.
    connect(m_enable, &QAbstractButton::clicked, this, [this] {
        if (!m_state)
            return;
        m_state->setSummaryConsent(MeetingSummaryConsent::enabled);
        m_state->setMeetingSummariesEnabled(true);
    });
    connect(m_decline, &QAbstractButton::clicked, this, [this] {
        if (!m_state)
            return;
        m_state->setSummaryConsent(MeetingSummaryConsent::disabled);
        m_state->setMeetingSummariesEnabled(false);
    });
    connect(&state, &CaptionState::summaryConsentChanged, this, &SummaryConsentCard::follow);
    follow();
}

void SummaryConsentCard::follow()
{
    // A missing state counts as decided, so the card hides. The card is shown again only when it
    // is hidden and has a parent, because show on a parentless widget would open it as a window of
    // its own.
    const bool undecided = m_state && m_state->summaryConsent() == MeetingSummaryConsent::undecided;
    if (!undecided)
        hide();
    else if (isHidden() && parentWidget())
        show();
}
