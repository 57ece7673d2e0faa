/*
 * Draws the sidebar's account card as two child panes, of which setSummary keeps exactly one
 * visible. The signed-out pane holds the title and the login button; the signed-in pane holds the
 * elided e-mail and the sign-out link. The constructor sets the texts with retranslate and then
 * applies an empty summary, so the card starts signed out. paintEvent chooses its fill from the
 * stored summary.
 */
#include "mainwindow/sidebar/SidebarAccountCard.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/common/ElidedLabel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int cardRadius = 10;

QVBoxLayout* column(QWidget* box)
{
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}
} // namespace

SidebarAccountCard::SidebarAccountCard(QWidget* parent)
    : QWidget(parent)
    , m_signedOut(new QWidget(this))
    , m_signedIn(new QWidget(this))
    , m_title(new VTLabel({}, m_signedOut))
    , m_login(new VTButton(VTButton::Style::Filled, {}, m_signedOut))
    , m_email(new ElidedLabel({}, VTColor::textSecondary(), m_signedIn))
    , m_signOut(new VTButton(VTButton::Style::Link, {}, m_signedIn))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(0);
    outer->addWidget(m_signedOut);
    outer->addWidget(m_signedIn);

    QFont titleFont = m_title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    // The small control size: a 12 px label.
    QFont small = m_login->font();
    small.setPixelSize(12);
    m_login->setFont(small);
    vtPrimaryButton(m_login, false);
    auto* out = column(m_signedOut);
    out->addWidget(m_title, 0, Qt::AlignLeft);
    out->addWidget(m_login, 0, Qt::AlignLeft);

    QFont caption = m_email->font();
    caption.setPixelSize(11);
    m_email->setFont(caption);
    // The sign-out link uses the same 11 px font as the e-mail.
    m_signOut->setFont(caption);
    auto* in = column(m_signedIn);
    in->addWidget(m_email);
    in->addWidget(m_signOut, 0, Qt::AlignLeft);

    connect(m_login, &QAbstractButton::clicked, this, &SidebarAccountCard::loginRequested);
    connect(m_signOut, &QAbstractButton::clicked, this, &SidebarAccountCard::signOutRequested);
    retranslate();
    // A default summary has signedIn false and no e-mail, so the signed-out pane shows first.
    setSummary({});
}

void SidebarAccountCard::retranslate()
{
    m_title->setText(L10n::tr(QStringLiteral("未登录")));
    m_login->setText(L10n::tr(QStringLiteral("登录")));
    m_signOut->setText(L10n::tr(QStringLiteral("退出登录")));
}

void SidebarAccountCard::setSummary(const SidebarAccountSummary& summary)
{
    m_summary = summary;
    m_email->setFullText(summary.email);
    // The two panes are switched opposite ways, so exactly one is shown.
    m_signedIn->setVisible(summary.signedIn);
    m_signedOut->setVisible(!summary.signedIn);
    // The fill depends on signedIn, so the card is repainted with the new summary.
    update();
}

void SidebarAccountCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill;
    if (m_summary.signedIn) {
        fill = VTColor::surfaceBase().resolve(this);
    } else {
        fill = VTColor::textPrimary().resolve(this);
        // The signed-out fill is textPrimary at 5 % of its alpha: alpha 1.0 becomes 0.05.
        fill.setAlphaF(fill.alphaF() * 0.05f);
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), cardRadius, cardRadius);
}
