#pragma once
// The account rows of the settings page, in one of three states chosen from the
// session alone: signed in (address, "退出登录"); code sent (address, code form,
// "换个邮箱" / "重新发送"); signed out (hint, sign-in tiles, e-mail form). The
// sign-in error line ends every state. Every button calls one of the session's
// sign-in operations; the typed texts and the open form live in the page's
// SettingsViewState.
#include "session/signin/SignInFormRules.h"

#include <QPointer>
#include <QWidget>

class CaptionState;
class ElidedLabel;
class QLineEdit;
class SignInTile;
class VTButton;
class VTLabel;
struct SettingsViewState;

class AccountSection : public QWidget {
    Q_OBJECT
public:
    AccountSection(CaptionState& state, SettingsViewState& view, QWidget* parent = nullptr);

    SignInFormRules::AccountState shownState() const { return m_shown; }

    // The controls, for tests and the rendering tool.
    QWidget* signedInPart() const { return m_signedIn; }
    QWidget* codeSentPart() const { return m_codeSent; }
    QWidget* signedOutPart() const { return m_signedOut; }
    ElidedLabel* signedInEmail() const { return m_signedInEmail; }
    VTButton* signOutButton() const { return m_signOut; }
    ElidedLabel* codeSentEmail() const { return m_codeSentEmail; }
    QLineEdit* codeField() const { return m_codeField; }
    VTButton* verifyButton() const { return m_verify; }
    VTButton* changeEmailButton() const { return m_changeEmail; }
    VTButton* resendButton() const { return m_resend; }
    VTLabel* hintLabel() const { return m_hint; }
    SignInTile* googleTile() const { return m_google; }
    SignInTile* appleTile() const { return m_apple; }
    SignInTile* emailTile() const { return m_emailTile; }
    VTButton* cancelButton() const { return m_cancel; }
    QWidget* emailForm() const { return m_emailForm; }
    QLineEdit* emailField() const { return m_emailField; }
    VTButton* sendButton() const { return m_send; }
    VTLabel* errorLabel() const { return m_error; }

private:
    QWidget* buildSignedIn();
    QWidget* buildCodeSent();
    QWidget* buildSignedOut();
    void refresh();
    void submitEmail();
    void submitCode();

    QPointer<CaptionState> m_state;
    SettingsViewState& m_view;
    SignInFormRules::AccountState m_shown = SignInFormRules::AccountState::signedOut;

    QWidget* m_signedIn = nullptr;
    ElidedLabel* m_signedInEmail = nullptr;
    VTButton* m_signOut = nullptr;

    QWidget* m_codeSent = nullptr;
    ElidedLabel* m_codeSentEmail = nullptr;
    QLineEdit* m_codeField = nullptr;
    VTButton* m_verify = nullptr;
    VTButton* m_changeEmail = nullptr;
    VTButton* m_resend = nullptr;

    QWidget* m_signedOut = nullptr;
    VTLabel* m_hint = nullptr;
    QWidget* m_tiles = nullptr;
    SignInTile* m_google = nullptr;
    SignInTile* m_apple = nullptr;
    SignInTile* m_emailTile = nullptr;
    VTButton* m_cancel = nullptr;
    QWidget* m_emailForm = nullptr;
    QLineEdit* m_emailField = nullptr;
    VTButton* m_send = nullptr;

    VTLabel* m_error = nullptr;
};
