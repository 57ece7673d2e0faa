#include "onboarding/OnboardingSignInPage.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/OnboardingText.h"
#include "onboarding/PermissionGlyphs.h"
#include "onboarding/SignInField.h"
#include "onboarding/SignInTile.h"
#include "session/CaptionState.h"
#include "session/signin/AppleSignIn.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace SignInFormRules;

namespace {
constexpr int calloutPx = 12;
constexpr int captionPx = 11;

// The check mark before the signed-in address, in the text's colour.
class CheckMark : public QWidget {
public:
    CheckMark()
    {
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PermissionGlyphs::paint(painter, PermissionGlyphs::Glyph::checkmarkCircle, rect(),
                                VTColor::textSecondary().resolve(this));
    }
};

QBoxLayout* bareLayout(QBoxLayout* layout, int spacing)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

VTButton* captionButton(const QString& text)
{
    auto* button = new VTButton(VTButton::Style::Quiet, text);
    QFont caption = button->font();
    caption.setPixelSize(captionPx);
    button->setFont(caption);
    return button;
}
} // namespace

OnboardingSignInPage::OnboardingSignInPage(CaptionState& state, QWidget* parent)
    : QWidget(parent), m_state(&state)
{
    auto* column = bareLayout(new QVBoxLayout(this), 14);
    column->setContentsMargins(30, 30, 30, 30);
    m_title = onboardingText(QString(), VTColor::textPrimary(), 20, true);
    column->addWidget(m_title);
    column->addWidget(buildSignedIn());
    column->addWidget(buildCodeSent());
    column->addWidget(buildChoosing());
    // The session's own words, shown as they are.
    m_error = onboardingText(QString(), VTColor::error(), captionPx);
    column->addWidget(m_error);
    column->addStretch(1);

    for (auto changed : {&CaptionState::sessionTokenChanged, &CaptionState::codeSentChanged,
                         &CaptionState::activatingChanged, &CaptionState::activationErrorChanged,
                         &CaptionState::serverProvidersChanged, &CaptionState::accountEmailChanged})
        connect(&state, changed, this, &OnboardingSignInPage::refresh);
    // Queued: the lookups follow a new interface language once the session has applied it.
    connect(&state, &CaptionState::uiLanguageChanged, this, &OnboardingSignInPage::retranslate, Qt::QueuedConnection);
    retranslate();
}

void OnboardingSignInPage::retranslate()
{
    m_title->setText(L10n::tr(QStringLiteral("登录")));
    const QString codePlaceholder = L10n::tr(QStringLiteral("6 位验证码"));
    m_codeField->setPlaceholderText(codePlaceholder);
    m_codeField->setAccessibleName(codePlaceholder);
    m_changeEmail->setText(L10n::tr(QStringLiteral("换个邮箱")));
    m_resend->setText(L10n::tr(QStringLiteral("重新发送")));
    m_google->setText(L10n::tr(QStringLiteral("使用 Google 登录")));
    m_apple->setText(L10n::tr(QStringLiteral("通过 Apple 登录")));
    m_emailTile->setText(L10n::tr(QStringLiteral("使用邮箱登录")));
    const QString emailPlaceholder = L10n::tr(QStringLiteral("邮箱"));
    m_emailField->setPlaceholderText(emailPlaceholder);
    m_emailField->setAccessibleName(emailPlaceholder);
    m_cancel->setText(L10n::tr(QStringLiteral("取消")));
    refresh();
}

QWidget* OnboardingSignInPage::buildSignedIn()
{
    m_signedIn = new QWidget;
    auto* row = bareLayout(new QHBoxLayout(m_signedIn), 6);
    row->addWidget(new CheckMark, 0, Qt::AlignVCenter);
    m_signedInText = onboardingText(QString(), VTColor::textSecondary(), 13);
    row->addWidget(m_signedInText, 1);
    return m_signedIn;
}

QWidget* OnboardingSignInPage::buildCodeSent()
{
    m_codeSent = new QWidget;
    auto* column = bareLayout(new QVBoxLayout(m_codeSent), 10);
    m_codeSentText = onboardingText(QString(), VTColor::textSecondary(), calloutPx);
    column->addWidget(m_codeSentText);

    auto* form = bareLayout(new QHBoxLayout, 8);
    m_codeField = SignInField::create(L10n::tr(QStringLiteral("6 位验证码")));
    m_codeField->setObjectName(QStringLiteral("vt-onboarding-code"));
    connect(m_codeField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_code = text;
        refresh();
    });
    connect(m_codeField, &QLineEdit::returnPressed, this, [this] {
        if (m_state && returnSubmits(m_state->activating()))
            submitCode();
    });
    form->addWidget(m_codeField, 1);
    m_verify = new VTButton(VTButton::Style::Filled);
    vtPrimaryButton(m_verify, false);
    connect(m_verify, &VTButton::clicked, this, &OnboardingSignInPage::submitCode);
    form->addWidget(m_verify);
    column->addLayout(form);

    auto* links = bareLayout(new QHBoxLayout, 8);
    m_changeEmail = captionButton(L10n::tr(QStringLiteral("换个邮箱")));
    connect(m_changeEmail, &VTButton::clicked, this, [this] {
        // Back to choosing with the address still typed and no code.
        m_code.clear();
        m_codeField->clear();
        if (m_state)
            m_state->setCodeSent(false);
    });
    m_resend = captionButton(L10n::tr(QStringLiteral("重新发送")));
    connect(m_resend, &VTButton::clicked, this, [this] {
        // The address the code went to, not whatever the e-mail field holds now.
        if (m_state)
            m_state->requestEmailCode(m_state->accountEmail());
    });
    links->addWidget(m_changeEmail);
    links->addWidget(m_resend);
    links->addStretch(1);
    column->addLayout(links);
    return m_codeSent;
}

QWidget* OnboardingSignInPage::buildChoosing()
{
    m_choosing = new QWidget;
    auto* column = bareLayout(new QVBoxLayout(m_choosing), 10);

    auto* tiles = bareLayout(new QVBoxLayout, 8);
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
        m_showEmailSignIn = !m_showEmailSignIn;
        refresh();
        if (m_showEmailSignIn && m_emailField->isVisible())
            m_emailField->setFocus(Qt::OtherFocusReason);
    });
    for (SignInTile* tile : {m_google, m_apple, m_emailTile})
        tiles->addWidget(tile);
    column->addLayout(tiles);

    m_emailForm = new QWidget;
    auto* form = bareLayout(new QHBoxLayout(m_emailForm), 8);
    m_emailField = SignInField::createEmail(L10n::tr(QStringLiteral("邮箱")));
    m_emailField->setObjectName(QStringLiteral("vt-onboarding-email"));
    connect(m_emailField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_email = text;
        refresh();
    });
    connect(m_emailField, &QLineEdit::returnPressed, this, [this] {
        if (m_state && returnSubmits(m_state->activating()))
            submitEmail();
    });
    form->addWidget(m_emailField, 1);
    m_send = new VTButton(VTButton::Style::Filled);
    vtPrimaryButton(m_send, false);
    connect(m_send, &VTButton::clicked, this, &OnboardingSignInPage::submitEmail);
    form->addWidget(m_send);
    column->addWidget(m_emailForm);

    m_cancel = captionButton(L10n::tr(QStringLiteral("取消")));
    connect(m_cancel, &VTButton::clicked, this, [this] {
        if (m_state)
            m_state->cancelSignIn();
    });
    column->addWidget(m_cancel, 0, Qt::AlignLeft);
    return m_choosing;
}

void OnboardingSignInPage::submitEmail()
{
    if (m_state)
        m_state->requestEmailCode(m_email);
}

void OnboardingSignInPage::submitCode()
{
    if (m_state)
        m_state->verifyEmailCode(m_code);
}

void OnboardingSignInPage::refresh()
{
    if (!m_state)
        return;
    const CaptionState& s = *m_state;
    const bool activating = s.activating();
    m_shown = accountState(s.sessionToken(), s.codeSent());
    m_signedIn->setVisible(m_shown == AccountState::signedIn);
    m_codeSent->setVisible(m_shown == AccountState::codeSent);
    m_choosing->setVisible(m_shown == AccountState::signedOut);

    const QString email = s.accountEmail();
    m_signedInText->setText(email.isEmpty() ? L10n::tr(QStringLiteral("账号"))
                                            : L10n::tr(QStringLiteral("已登录：%@"), {email}));
    m_codeSentText->setText(L10n::tr(QStringLiteral("验证码已发到 %@，10 分钟内有效。"), {email}));
    m_verify->setText(activating ? L10n::tr(QStringLiteral("验证中…")) : L10n::tr(QStringLiteral("登录")));
    m_verify->setEnabled(mayVerify(m_code, activating));
    m_resend->setEnabled(!activating);

    const SignInProviders providers = s.serverProviders();
    const bool appleNative = AppleSignIn::isAvailable();
    const bool offered = providerOffered(providers, appleNative);
    m_google->setVisible(googleOffered(providers));
    m_apple->setVisible(appleOffered(providers, appleNative));
    m_emailTile->setVisible(offered);
    for (SignInTile* tile : {m_google, m_apple, m_emailTile})
        tile->setEnabled(!activating);
    m_emailForm->setVisible(emailFormShown(m_showEmailSignIn, offered));
    m_send->setText(activating ? L10n::tr(QStringLiteral("发送中…")) : L10n::tr(QStringLiteral("发送验证码")));
    m_send->setEnabled(maySendCode(m_email, activating));
    m_cancel->setVisible(activating);

    m_error->setText(s.activationError());
    m_error->setVisible(!s.activationError().isEmpty());
}
