#include "mainwindow/settings/AccountSection.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/common/ElidedLabel.h"
#include "mainwindow/settings/SettingsSection.h"
#include "mainwindow/settings/SettingsViewState.h"
#include "onboarding/SignInField.h"
#include "onboarding/SignInTile.h"
#include "session/CaptionState.h"
#include "session/signin/AppleSignIn.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace SignInFormRules;

namespace {
QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

QVBoxLayout* columnLayout(QWidget* part)
{
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}
} // namespace

AccountSection::AccountSection(CaptionState& state, SettingsViewState& view, QWidget* parent)
    : QWidget(parent), m_state(&state), m_view(view)
{
    auto* column = columnLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->addWidget(buildSignedIn());
    column->addWidget(buildCodeSent());
    column->addWidget(buildSignedOut());
    m_error = settingsText(VTColor::error(), 11);
    column->addWidget(m_error);

    for (auto changed : {&CaptionState::sessionTokenChanged, &CaptionState::codeSentChanged,
                         &CaptionState::activatingChanged, &CaptionState::activationErrorChanged,
                         &CaptionState::loginHintChanged, &CaptionState::serverProvidersChanged,
                         &CaptionState::accountEmailChanged})
        connect(&state, changed, this, &AccountSection::refresh);
    refresh();
}

QWidget* AccountSection::buildSignedIn()
{
    m_signedIn = new QWidget;
    auto* column = columnLayout(m_signedIn);
    // A long address is shortened in the middle; the whole one is its tooltip and accessible name.
    m_signedInEmail = new ElidedLabel(QString(), VTColor::textTertiary());
    m_signedInEmail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(settingsLabelledRow(L10n::tr(QStringLiteral("邮箱")), m_signedInEmail));

    auto* actions = new QWidget;
    auto* row = rowLayout(actions);
    row->addStretch(1);
    m_signOut = new VTButton(VTButton::Style::Link, L10n::tr(QStringLiteral("退出登录")));
    connect(m_signOut, &VTButton::clicked, this, [this] {
        if (m_state)
            m_state->signOut();
    });
    row->addWidget(m_signOut);
    column->addWidget(actions);
    return m_signedIn;
}

QWidget* AccountSection::buildCodeSent()
{
    m_codeSent = new QWidget;
    auto* column = columnLayout(m_codeSent);
    m_codeSentEmail = new ElidedLabel(QString(), VTColor::textSecondary());
    m_codeSentEmail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(settingsLabelledRow(L10n::tr(QStringLiteral("邮箱")), m_codeSentEmail));

    auto* form = new QWidget;
    auto* formRow = rowLayout(form);
    m_codeField = SignInField::create(L10n::tr(QStringLiteral("6 位验证码")));
    m_codeField->setText(m_view.code);
    connect(m_codeField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_view.code = text;
        refresh();
    });
    connect(m_codeField, &QLineEdit::returnPressed, this, [this] {
        if (m_state && returnSubmits(m_state->activating()))
            submitCode();
    });
    formRow->addWidget(m_codeField, 1);
    m_verify = new VTButton(VTButton::Style::Quiet);
    connect(m_verify, &VTButton::clicked, this, &AccountSection::submitCode);
    formRow->addWidget(m_verify);
    column->addWidget(form);

    auto* links = new QWidget;
    auto* linkRow = rowLayout(links);
    QFont caption = font();
    caption.setPixelSize(11);
    m_changeEmail = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("换个邮箱")));
    m_changeEmail->setFont(caption);
    connect(m_changeEmail, &VTButton::clicked, this, [this] {
        m_view.code.clear();
        m_codeField->clear();
        if (m_state)
            m_state->setCodeSent(false);
    });
    m_resend = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("重新发送")));
    m_resend->setFont(caption);
    connect(m_resend, &VTButton::clicked, this, [this] {
        // The address the code went to, not whatever the e-mail field holds now.
        if (m_state)
            m_state->requestEmailCode(m_state->accountEmail());
    });
    linkRow->addWidget(m_changeEmail);
    linkRow->addWidget(m_resend);
    linkRow->addStretch(1);
    column->addWidget(links);
    return m_codeSent;
}

QWidget* AccountSection::buildSignedOut()
{
    m_signedOut = new QWidget;
    auto* column = columnLayout(m_signedOut);
    m_hint = settingsText(VTColor::warning(), 12);
    column->addWidget(m_hint);

    m_tiles = new QWidget;
    auto* tileColumn = columnLayout(m_tiles);
    m_google = new SignInTile(L10n::tr(QStringLiteral("使用 Google 登录")), QStringLiteral("globe"));
    connect(m_google, &VTButton::clicked, this, [this] {
        if (m_state)
            m_state->signInWithGoogle();
    });
    // No maker's logo ships with the program: a neutral person symbol stands for Apple.
    m_apple = new SignInTile(L10n::tr(QStringLiteral("通过 Apple 登录")), QStringLiteral("person.crop.circle"));
    connect(m_apple, &VTButton::clicked, this, [this] {
        if (m_state)
            m_state->signInWithApple();
    });
    m_emailTile = new SignInTile(L10n::tr(QStringLiteral("使用邮箱登录")), QStringLiteral("envelope"));
    connect(m_emailTile, &VTButton::clicked, this, [this] {
        m_view.showEmailSignIn = !m_view.showEmailSignIn;
        refresh();
        if (m_view.showEmailSignIn && m_emailField->isVisible())
            m_emailField->setFocus(Qt::OtherFocusReason);
    });
    m_cancel = new VTButton(VTButton::Style::Quiet, L10n::tr(QStringLiteral("取消")));
    connect(m_cancel, &VTButton::clicked, this, [this] {
        if (m_state)
            m_state->cancelSignIn();
    });
    tileColumn->addWidget(m_google);
    tileColumn->addWidget(m_apple);
    tileColumn->addWidget(m_emailTile);
    tileColumn->addWidget(m_cancel, 0, Qt::AlignHCenter);
    column->addWidget(m_tiles);

    m_emailForm = new QWidget;
    auto* formRow = rowLayout(m_emailForm);
    m_emailField = SignInField::createEmail(L10n::tr(QStringLiteral("邮箱")));
    m_emailField->setObjectName(QStringLiteral("vt-settings-email"));
    m_emailField->setText(m_view.email);
    connect(m_emailField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_view.email = text;
        refresh();
    });
    connect(m_emailField, &QLineEdit::returnPressed, this, [this] {
        if (m_state && returnSubmits(m_state->activating()))
            submitEmail();
    });
    formRow->addWidget(m_emailField, 1);
    m_send = new VTButton(VTButton::Style::Quiet);
    connect(m_send, &VTButton::clicked, this, &AccountSection::submitEmail);
    formRow->addWidget(m_send);
    column->addWidget(m_emailForm);
    return m_signedOut;
}

void AccountSection::submitEmail()
{
    if (m_state)
        m_state->requestEmailCode(m_view.email);
}

void AccountSection::submitCode()
{
    if (m_state)
        m_state->verifyEmailCode(m_view.code);
}

void AccountSection::refresh()
{
    if (!m_state)
        return;
    const CaptionState& s = *m_state;
    const bool activating = s.activating();
    m_shown = accountState(s.sessionToken(), s.codeSent());
    m_signedIn->setVisible(m_shown == AccountState::signedIn);
    m_codeSent->setVisible(m_shown == AccountState::codeSent);
    m_signedOut->setVisible(m_shown == AccountState::signedOut);

    const QString email = s.accountEmail();
    m_signedInEmail->setFullText(email.isEmpty() ? L10n::tr(QStringLiteral("已登录")) : email);
    m_codeSentEmail->setFullText(email);

    m_verify->setText(activating ? L10n::tr(QStringLiteral("验证中…")) : L10n::tr(QStringLiteral("登录")));
    m_verify->setEnabled(mayVerify(m_view.code, activating));
    m_resend->setEnabled(!activating);

    m_hint->setText(s.loginHint());
    m_hint->setVisible(!s.loginHint().isEmpty());
    const SignInProviders providers = s.serverProviders();
    const bool appleNative = AppleSignIn::isAvailable();
    const bool offered = providerOffered(providers, appleNative);
    m_google->setVisible(googleOffered(providers));
    m_apple->setVisible(appleOffered(providers, appleNative));
    m_emailTile->setVisible(offered);
    for (SignInTile* tile : {m_google, m_apple, m_emailTile})
        tile->setEnabled(!activating);
    m_cancel->setVisible(activating);
    m_tiles->setVisible(offered || activating);
    m_emailForm->setVisible(emailFormShown(m_view.showEmailSignIn, offered));
    m_send->setText(activating ? L10n::tr(QStringLiteral("发送中…")) : L10n::tr(QStringLiteral("发送验证码")));
    m_send->setEnabled(maySendCode(m_view.email, activating));

    m_error->setText(s.activationError());
    m_error->setVisible(!s.activationError().isEmpty());
}
