/*
 * Assembles the account part of the settings page from three parts (signed in, code sent, signed
 * out) plus an error line. It reuses controls owned by SignInControls and places them into those
 * parts. refresh is the only update path: it runs once after construction, on each session signal
 * listed in the constructor, and whenever the typed text changes. It leaves the choice of part to
 * SignInControls, then fills in the address, hint, tiles and error. Signing out goes straight to
 * the session; the other actions live inside the shared controls.
 */
#include "mainwindow/settings/AccountSection.h"

#include "foundation/L10n.h"
#include "foundation/ui/VTButton.h"
#include "foundation/ui/VTColor.h"
#include "foundation/ui/VTLabel.h"
#include "mainwindow/common/ElidedLabel.h"
#include "mainwindow/settings/SettingsSection.h"
#include "mainwindow/settings/SettingsViewState.h"
#include "session/CaptionState.h"
#include "session/signin/AppleSignIn.h"
#include "views/SignInControls.h"
#include "views/SignInTile.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace SignInFormRules;

namespace {
// Gives a row widget a zero-margin horizontal layout with 8 px gaps.
QHBoxLayout* rowLayout(QWidget* row)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

// Gives a part a zero-margin vertical layout with 8 px gaps.
QVBoxLayout* columnLayout(QWidget* part)
{
    auto* layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}
} // namespace

// The controls are created in the initializer because each build function below places some of
// them.
AccountSection::AccountSection(CaptionState& state, SettingsViewState& view, QWidget* parent)
    : QWidget(parent)
    , m_state(&state)
    , m_controls(new SignInControls(state, {view.email, view.code, view.showEmailSignIn},
                                    SignInControls::SubmitLook::quiet, this))
{
    m_controls->emailField()->setObjectName(QStringLiteral("vt-settings-email"));
    connect(m_controls, &SignInControls::typedChanged, this, &AccountSection::refresh);
    auto* column = columnLayout(this);
    // Only the outer column gets 4 px above and below; the inner parts keep zero margins.
    column->setContentsMargins(0, 4, 0, 4);
    column->addWidget(buildSignedIn());
    column->addWidget(buildCodeSent());
    column->addWidget(buildSignedOut());
    m_error = settingsText(VTColor::error(), 11);
    column->addWidget(m_error);

    // Each of the seven listed session changes re-runs refresh through the same connection.
    for (auto changed : {&CaptionState::sessionTokenChanged, &CaptionState::codeSentChanged,
                         &CaptionState::activatingChanged, &CaptionState::activationErrorChanged,
                         &CaptionState::loginHintChanged, &CaptionState::serverProvidersChanged,
                         &CaptionState::accountEmailChanged})
        connect(&state, changed, this, &AccountSection::refresh);
    // Runs once so the right part and texts show before any signal arrives.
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
    // m_state is a QPointer, so the click does nothing once the session object is gone.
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

    // Adding the shared code form and links to this layout reparents them into this part.
    column->addWidget(m_controls->codeForm());
    column->addWidget(m_controls->codeLinks());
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
    tileColumn->addWidget(m_controls->google());
    tileColumn->addWidget(m_controls->apple());
    tileColumn->addWidget(m_controls->emailTile());
    // The cancel button is centered, while the tiles fill the width.
    tileColumn->addWidget(m_controls->cancelButton(), 0, Qt::AlignHCenter);
    column->addWidget(m_tiles);
    // The email form sits outside m_tiles, so hiding the tiles leaves the form as it is.
    column->addWidget(m_controls->emailForm());
    return m_signedOut;
}

QLineEdit* AccountSection::codeField() const { return m_controls->codeField(); }
VTButton* AccountSection::verifyButton() const { return m_controls->verifyButton(); }
VTButton* AccountSection::changeEmailButton() const { return m_controls->changeEmailButton(); }
VTButton* AccountSection::resendButton() const { return m_controls->resendButton(); }
SignInTile* AccountSection::googleTile() const { return m_controls->google(); }
SignInTile* AccountSection::appleTile() const { return m_controls->apple(); }
SignInTile* AccountSection::emailTile() const { return m_controls->emailTile(); }
VTButton* AccountSection::cancelButton() const { return m_controls->cancelButton(); }
QWidget* AccountSection::emailForm() const { return m_controls->emailForm(); }
QLineEdit* AccountSection::emailField() const { return m_controls->emailField(); }
VTButton* AccountSection::sendButton() const { return m_controls->sendButton(); }

void AccountSection::refresh()
{
    if (!m_state)
        return;
    const CaptionState& s = *m_state;
    // The choice among the three parts is left to SignInControls; the state it returns is what
    // shownState() reports.
    m_shown = m_controls->showState(m_signedIn, m_codeSent, m_signedOut);

    const QString email = s.accountEmail();
    // With no known address, the signed-in row shows a fixed text instead of a blank.
    m_signedInEmail->setFullText(email.isEmpty() ? L10n::tr(QStringLiteral("已登录")) : email);
    m_codeSentEmail->setFullText(email);

    // The shared controls refresh after the addresses are set and before the hint, tiles and
    // error.
    m_controls->refresh();

    m_hint->setText(s.loginHint());
    m_hint->setVisible(!s.loginHint().isEmpty());
    // The tiles show when providerOffered accepts the server's providers and Apple's availability,
    // or while an activation is running even if providerOffered does not.
    const bool offered = providerOffered(s.serverProviders(), AppleSignIn::isAvailable());
    m_tiles->setVisible(offered || s.activating());

    m_error->setText(s.activationError());
    // An empty error hides the line so it takes no space.
    m_error->setVisible(!s.activationError().isEmpty());
}
