/*
 * Builds the sign-in widgets once and wires each one to the session object. The tiles start Google
 * or Apple sign-in or toggle the e-mail form, and the two forms send the typed address or code.
 * The link row returns to address entry or requests the code again. The typed texts live in the
 * page's own variables, reached through references: every edit writes there and emits
 * typedChanged. refresh() then reads the session and the typed texts to set visibility, enabled
 * state and button labels. The session is held by a guarded pointer, so once it is destroyed every
 * handler and refresh() do nothing.
 */
#include "views/SignInControls.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "session/CaptionState.h"
#include "session/signin/AppleSignIn.h"
#include "views/SignInField.h"
#include "views/SignInTile.h"

#include <QHBoxLayout>
#include <QLineEdit>

using namespace SignInFormRules;

namespace {
constexpr int controlsCaptionPx = 11;

// Each row has no margins and 8 px between its items.
QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

// Both submit buttons start quiet, and the primary look is applied on top only when it is
// requested.
VTButton* submitButton(SignInControls::SubmitLook look)
{
    auto* button = new VTButton(VTButton::Style::Quiet);
    if (look == SignInControls::SubmitLook::primary)
        vtPrimaryButton(button, false);
    return button;
}

// Caption buttons keep the quiet style but use an 11 px font.
VTButton* captionButton()
{
    auto* button = new VTButton(VTButton::Style::Quiet);
    QFont caption = button->font();
    caption.setPixelSize(controlsCaptionPx);
    button->setFont(caption);
    return button;
}
} // namespace

SignInControls::SignInControls(CaptionState& state, Typed typed, SubmitLook look, QWidget* page)
    : QObject(page)
    , m_state(&state)
    , m_typed(typed)
    , m_google(new SignInTile(QString(), QStringLiteral("globe")))
    // No maker's logo ships with the program: a neutral person symbol stands for Apple.
    , m_apple(new SignInTile(QString(), QStringLiteral("person.crop.circle")))
    , m_emailTile(new SignInTile(QString(), QStringLiteral("envelope")))
    , m_emailForm(new QWidget)
    , m_emailField(SignInField::createEmail(QString()))
    , m_send(submitButton(look))
    , m_cancel(captionButton())
    , m_codeForm(new QWidget)
    , m_codeField(SignInField::create(QString()))
    , m_verify(submitButton(look))
    , m_codeLinks(new QWidget)
    , m_changeEmail(captionButton())
    , m_resend(captionButton())
{
    // A click after the session is gone is ignored, because the guarded pointer is null by then.
    connect(m_google, &VTButton::clicked, this, [this] {
        if (m_state)
            m_state->signInWithGoogle();
    });
    connect(m_apple, &VTButton::clicked, this, [this] {
        if (m_state)
            m_state->signInWithApple();
    });
    connect(m_emailTile, &VTButton::clicked, this, [this] {
        // The signal is emitted before the visibility check, so a page that refreshes on it has
        // already shown the form. A field that is still hidden is not focused.
        m_typed.showEmailSignIn = !m_typed.showEmailSignIn;
        Q_EMIT typedChanged();
        if (m_typed.showEmailSignIn && m_emailField->isVisible())
            m_emailField->setFocus(Qt::OtherFocusReason);
    });
    connect(m_cancel, &VTButton::clicked, this, [this] {
        if (m_state)
            m_state->cancelSignIn();
    });

    QHBoxLayout* emailRow = rowLayout(m_emailForm);
    m_emailField->setText(m_typed.email);
    // Each edit is copied into the page's variable before the signal, so a refresh triggered by it
    // sees the new text.
    connect(m_emailField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_typed.email = text;
        Q_EMIT typedChanged();
    });
    // Return submits the text as typed, without the button's check.
    connect(m_emailField, &QLineEdit::returnPressed, this, [this] {
        // Return submits only when returnSubmits allows it for the current activating state.
        if (m_state && returnSubmits(m_state->activating()))
            submitEmail();
    });
    // The button takes the same path as Return, but refresh() enables it only when maySendCode
    // allows.
    connect(m_send, &VTButton::clicked, this, &SignInControls::submitEmail);
    emailRow->addWidget(m_emailField, 1);
    emailRow->addWidget(m_send);

    QHBoxLayout* codeRow = rowLayout(m_codeForm);
    m_codeField->setText(m_typed.code);
    connect(m_codeField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_typed.code = text;
        Q_EMIT typedChanged();
    });
    connect(m_codeField, &QLineEdit::returnPressed, this, [this] {
        if (m_state && returnSubmits(m_state->activating()))
            submitCode();
    });
    connect(m_verify, &VTButton::clicked, this, &SignInControls::submitCode);
    codeRow->addWidget(m_codeField, 1);
    codeRow->addWidget(m_verify);

    QHBoxLayout* links = rowLayout(m_codeLinks);
    connect(m_changeEmail, &VTButton::clicked, this, [this] {
        // Back to choosing with the address still typed and no code.
        m_typed.code.clear();
        m_codeField->clear();
        // With codeSent false, showState picks the signed-out part unless the session holds a
        // token.
        if (m_state)
            m_state->setCodeSent(false);
    });
    connect(m_resend, &VTButton::clicked, this, [this] {
        // The address the code went to, not whatever the e-mail field holds now.
        if (m_state)
            m_state->requestEmailCode(m_state->accountEmail());
    });
    links->addWidget(m_changeEmail);
    links->addWidget(m_resend);
    links->addStretch(1);

    // Texts only: the controls are not placed yet, and a shown widget without
    // a parent would become a window of its own. The page refreshes.
    retranslate();
}

void SignInControls::submitEmail()
{
    // Sends the page's variable, which the field's textChanged handler keeps equal to the field.
    if (m_state)
        m_state->requestEmailCode(m_typed.email);
}

void SignInControls::submitCode()
{
    if (m_state)
        m_state->verifyEmailCode(m_typed.code);
}

// Sets only the fixed texts. The send and verify labels depend on the session state and are set in
// refresh().
void SignInControls::retranslate()
{
    m_google->setText(L10n::tr(QStringLiteral("使用 Google 登录")));
    m_apple->setText(L10n::tr(QStringLiteral("通过 Apple 登录")));
    m_emailTile->setText(L10n::tr(QStringLiteral("使用邮箱登录")));
    const QString emailPlaceholder = L10n::tr(QStringLiteral("邮箱"));
    m_emailField->setPlaceholderText(emailPlaceholder);
    // The placeholder doubles as the accessible name, so the field keeps a name even after text is
    // typed.
    m_emailField->setAccessibleName(emailPlaceholder);
    m_cancel->setText(L10n::tr(QStringLiteral("取消")));
    const QString codePlaceholder = L10n::tr(QStringLiteral("6 位验证码"));
    m_codeField->setPlaceholderText(codePlaceholder);
    m_codeField->setAccessibleName(codePlaceholder);
    m_changeEmail->setText(L10n::tr(QStringLiteral("换个邮箱")));
    m_resend->setText(L10n::tr(QStringLiteral("重新发送")));
}

void SignInControls::refresh()
{
    // Without a session, the controls keep whatever state they last had.
    if (!m_state)
        return;
    const CaptionState& s = *m_state;
    const bool activating = s.activating();

    const SignInProviders providers = s.serverProviders();
    const bool appleNative = AppleSignIn::isAvailable();
    // The one result of providerOffered decides the e-mail tile's visibility and, together with
    // the typed flag, whether the e-mail form shows.
    const bool offered = providerOffered(providers, appleNative);
    m_google->setVisible(googleOffered(providers));
    m_apple->setVisible(appleOffered(providers, appleNative));
    m_emailTile->setVisible(offered);
    // During a sign-in the tiles stay visible but disabled, and 取消 appears only then.
    for (SignInTile* tile : {m_google, m_apple, m_emailTile})
        tile->setEnabled(!activating);
    m_cancel->setVisible(activating);
    m_emailForm->setVisible(emailFormShown(m_typed.showEmailSignIn, offered));
    // Both submit buttons switch to their in-progress texts while activating, and back when
    // activating ends.
    m_send->setText(activating ? L10n::tr(QStringLiteral("发送中…")) : L10n::tr(QStringLiteral("发送验证码")));
    m_send->setEnabled(maySendCode(m_typed.email, activating));

    m_verify->setText(activating ? L10n::tr(QStringLiteral("验证中…")) : L10n::tr(QStringLiteral("登录")));
    m_verify->setEnabled(mayVerify(m_typed.code, activating));
    // Resend is unavailable while a request runs, so a second code cannot be asked for
    // mid-request.
    m_resend->setEnabled(!activating);
}

SignInFormRules::AccountState SignInControls::showState(QWidget* signedIn, QWidget* codeSent, QWidget* signedOut) const
{
    // Without a session the signed-out part shows. Exactly one of the three parts is left visible,
    // the one whose state was computed.
    const AccountState shown = m_state ? accountState(m_state->sessionToken(), m_state->codeSent()) : AccountState::signedOut;
    signedIn->setVisible(shown == AccountState::signedIn);
    codeSent->setVisible(shown == AccountState::codeSent);
    signedOut->setVisible(shown == AccountState::signedOut);
    return shown;
}
