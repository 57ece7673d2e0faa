#pragma once
// The account rows of the settings page, in one of three states chosen from the
// session alone: signed in (address, "退出登录"); code sent (address, code form,
// "换个邮箱" / "重新发送"); signed out (hint, sign-in tiles, e-mail form). The
// sign-in error line ends every state. The forms' controls are those the
// first-run sign-in page has too (SignInControls); the typed texts and the
// open form live in the page's SettingsViewState.
#include "session/signin/SignInFormRules.h"

#include <QPointer>
#include <QWidget>

class CaptionState;
class ElidedLabel;
class QLineEdit;
class SignInControls;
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
    QLineEdit* codeField() const;
    VTButton* verifyButton() const;
    VTButton* changeEmailButton() const;
    VTButton* resendButton() const;
    VTLabel* hintLabel() const { return m_hint; }
    SignInTile* googleTile() const;
    SignInTile* appleTile() const;
    SignInTile* emailTile() const;
    VTButton* cancelButton() const;
    QWidget* emailForm() const;
    QLineEdit* emailField() const;
    VTButton* sendButton() const;
    VTLabel* errorLabel() const { return m_error; }

private:
    QWidget* buildSignedIn();
    QWidget* buildCodeSent();
    QWidget* buildSignedOut();
    void refresh();

    QPointer<CaptionState> m_state;
    SignInControls* m_controls;
    SignInFormRules::AccountState m_shown = SignInFormRules::AccountState::signedOut;

    QWidget* m_signedIn = nullptr;
    ElidedLabel* m_signedInEmail = nullptr;
    VTButton* m_signOut = nullptr;

    QWidget* m_codeSent = nullptr;
    ElidedLabel* m_codeSentEmail = nullptr;

    QWidget* m_signedOut = nullptr;
    VTLabel* m_hint = nullptr;
    QWidget* m_tiles = nullptr;

    VTLabel* m_error = nullptr;
};
