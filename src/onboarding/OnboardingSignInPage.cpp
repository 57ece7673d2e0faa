/*
 * Builds the first-run sign-in page as one column: a title, three account-state blocks (signed in,
 * code sent, choosing a way in), an error line and a closing stretch. The tiles, forms and buttons
 * come from SignInControls, which is given the page's own typed address, code and form flag; the
 * page only places them. Each listed session signal, and each edit the controls report, runs
 * refresh(). refresh() asks the controls which block applies and rewrites the texts from the
 * session. retranslate() sets the title and then refreshes, so it can only run once every label
 * exists.
 */
#include "onboarding/OnboardingSignInPage.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "onboarding/OnboardingText.h"
#include "onboarding/PermissionGlyphs.h"
#include "session/CaptionState.h"
#include "views/SignInControls.h"
#include "views/SignInTile.h"

#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace SignInFormRules;

namespace {
// Pixel sizes of the code-sent note and of the error line.
constexpr int signInCalloutPx = 12;
constexpr int signInCaptionPx = 11;

// The check mark before the signed-in address, in the text's colour.
class CheckMark : public QWidget {
public:
    // A fixed 16 px square that lets clicks pass through to the widgets beneath it.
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
        // The colour is resolved against this widget at every paint, and the glyph fills the whole
        // 16 px square.
        PermissionGlyphs::paint(painter, PermissionGlyphs::Glyph::checkmarkCircle, rect(),
                                VTColor::textSecondary().resolve(this));
    }
};

// Installs a new layout of the given kind on `owner`, with the given spacing and no margins, so a
// nested block lines up with the column's edges.
template <typename Layout>
Layout* bareLayout(QWidget* owner, int spacing)
{
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}
} // namespace

// m_email, m_code and m_showEmailSignIn are declared before m_controls, so they are already
// constructed when the controls are handed them here.
OnboardingSignInPage::OnboardingSignInPage(CaptionState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_controls(new SignInControls(state, {m_email, m_code, m_showEmailSignIn},
                                    SignInControls::SubmitLook::primary, this))
{
    // The object names let tests and the rendering tool find the two fields.
    m_controls->emailField()->setObjectName(QStringLiteral("vt-onboarding-email"));
    m_controls->codeField()->setObjectName(QStringLiteral("vt-onboarding-code"));
    connect(m_controls, &SignInControls::typedChanged, this, &OnboardingSignInPage::refresh);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(14);
    // The title starts empty; retranslate() at the end of the constructor fills it.
    m_title = onboardingText(QString(), VTColor::textPrimary(), 20, true);
    column->addWidget(m_title);

    m_signedIn = new QWidget;
    auto* signedIn = bareLayout<QHBoxLayout>(m_signedIn, 6);
    signedIn->addWidget(new CheckMark, 0, Qt::AlignVCenter);
    m_signedInText = onboardingText(QString(), VTColor::textSecondary(), 13);
    // Stretch 1 gives the address the rest of the row, so a long address wraps beside a check mark
    // that keeps its size.
    signedIn->addWidget(m_signedInText, 1);
    column->addWidget(m_signedIn);

    m_codeSent = new QWidget;
    auto* codeSent = bareLayout<QVBoxLayout>(m_codeSent, 10);
    m_codeSentText = onboardingText(QString(), VTColor::textSecondary(), signInCalloutPx);
    codeSent->addWidget(m_codeSentText);
    codeSent->addWidget(m_controls->codeForm());
    codeSent->addWidget(m_controls->codeLinks());
    column->addWidget(m_codeSent);

    m_choosing = new QWidget;
    auto* choosing = bareLayout<QVBoxLayout>(m_choosing, 10);
    auto* tiles = new QVBoxLayout;
    tiles->setSpacing(8);
    // The three tiles are stacked 8 px apart, tighter than the 10 px between the block's other
    // items.
    for (SignInTile* tile : {m_controls->google(), m_controls->apple(), m_controls->emailTile()})
        tiles->addWidget(tile);
    choosing->addLayout(tiles);
    choosing->addWidget(m_controls->emailForm());
    choosing->addWidget(m_controls->cancelButton(), 0, Qt::AlignLeft);
    column->addWidget(m_choosing);

    // The session's own words, shown as they are.
    m_error = onboardingText(QString(), VTColor::error(), signInCaptionPx);
    column->addWidget(m_error);
    // The stretch takes any spare height, so the blocks stay at the top of the page.
    column->addStretch(1);

    // Every pointer in the braced list must have one type, so all six signals share one signature;
    // each one is connected to refresh().
    for (auto changed : {&CaptionState::sessionTokenChanged, &CaptionState::codeSentChanged,
                         &CaptionState::activatingChanged, &CaptionState::activationErrorChanged,
                         &CaptionState::serverProvidersChanged, &CaptionState::accountEmailChanged})
        connect(&state, changed, this, &OnboardingSignInPage::refresh);
    // Queued: the lookups follow a new interface language once the session has applied it.
    connect(&state, &CaptionState::uiLanguageChanged, this, &OnboardingSignInPage::retranslate, Qt::QueuedConnection);
    // Runs last because refresh() writes into every label built above.
    retranslate();
}

SignInTile* OnboardingSignInPage::emailTile() const
{
    return m_controls->emailTile();
}

QLineEdit* OnboardingSignInPage::emailField() const
{
    return m_controls->emailField();
}

QLineEdit* OnboardingSignInPage::codeField() const
{
    return m_controls->codeField();
}

void OnboardingSignInPage::retranslate()
{
    m_title->setText(L10n::tr(QStringLiteral("登录")));
    m_controls->retranslate();
    refresh();
}

void OnboardingSignInPage::refresh()
{
    // m_state is a QPointer, so once the session is gone the page keeps its last texts.
    if (!m_state)
        return;
    const CaptionState& s = *m_state;
    // The three blocks are passed to the controls, and the state they report is kept for
    // shownState().
    m_shown = m_controls->showState(m_signedIn, m_codeSent, m_choosing);

    const QString email = s.accountEmail();
    // With no address the line reads the generic account text; otherwise the address fills the %@
    // of the looked-up template.
    m_signedInText->setText(email.isEmpty() ? L10n::tr(QStringLiteral("账号"))
                                            : L10n::tr(QStringLiteral("已登录：%@"), {email}));
    // Set on every refresh whichever block shows, so the note is already current when the
    // code-sent block appears.
    m_codeSentText->setText(L10n::tr(QStringLiteral("验证码已发到 %@，10 分钟内有效。"), {email}));
    m_controls->refresh();

    m_error->setText(s.activationError());
    // Hidden when empty, so the column gives no room to an absent error.
    m_error->setVisible(!s.activationError().isEmpty());
}
