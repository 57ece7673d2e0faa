#pragma once
// The first-run sign-in page: the title, then the block of the account state
// the session is in (signed in; code sent with the code form, "换个邮箱" and
// "重新发送"; choosing with the sign-in tiles, the e-mail form and, while a
// sign-in runs, "取消"), then the sign-in error as the session words it.
//
// The typed address and code and whether the e-mail form is open belong to
// the page, which lives as long as the first-run window's view; the state is
// derived from the session on every change. Main thread.
#include "session/signin/SignInFormRules.h"

#include <QPointer>
#include <QWidget>

class CaptionState;
class QLineEdit;
class SignInTile;
class VTButton;
class VTLabel;

class OnboardingSignInPage : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingSignInPage(CaptionState& state, QWidget* parent = nullptr);

    const QString& email() const { return m_email; }
    const QString& code() const { return m_code; }
    bool showEmailSignIn() const { return m_showEmailSignIn; }
    SignInFormRules::AccountState shownState() const { return m_shown; }

    // The controls, for tests and the rendering tool.
    VTLabel* title() const { return m_title; }
    QWidget* signedInPart() const { return m_signedIn; }
    VTLabel* signedInText() const { return m_signedInText; }
    QWidget* codeSentPart() const { return m_codeSent; }
    VTLabel* codeSentText() const { return m_codeSentText; }
    QLineEdit* codeField() const { return m_codeField; }
    VTButton* verifyButton() const { return m_verify; }
    VTButton* changeEmailButton() const { return m_changeEmail; }
    VTButton* resendButton() const { return m_resend; }
    QWidget* choosingPart() const { return m_choosing; }
    SignInTile* googleTile() const { return m_google; }
    SignInTile* appleTile() const { return m_apple; }
    SignInTile* emailTile() const { return m_emailTile; }
    QWidget* emailForm() const { return m_emailForm; }
    QLineEdit* emailField() const { return m_emailField; }
    VTButton* sendButton() const { return m_send; }
    VTButton* cancelButton() const { return m_cancel; }
    VTLabel* errorLabel() const { return m_error; }

private:
    QWidget* buildSignedIn();
    QWidget* buildCodeSent();
    QWidget* buildChoosing();
    void retranslate();
    void refresh();
    void submitEmail();
    void submitCode();

    QPointer<CaptionState> m_state;
    QString m_email;
    QString m_code;
    bool m_showEmailSignIn = false;
    SignInFormRules::AccountState m_shown = SignInFormRules::AccountState::signedOut;

    VTLabel* m_title = nullptr;

    QWidget* m_signedIn = nullptr;
    VTLabel* m_signedInText = nullptr;

    QWidget* m_codeSent = nullptr;
    VTLabel* m_codeSentText = nullptr;
    QLineEdit* m_codeField = nullptr;
    VTButton* m_verify = nullptr;
    VTButton* m_changeEmail = nullptr;
    VTButton* m_resend = nullptr;

    QWidget* m_choosing = nullptr;
    SignInTile* m_google = nullptr;
    SignInTile* m_apple = nullptr;
    SignInTile* m_emailTile = nullptr;
    QWidget* m_emailForm = nullptr;
    QLineEdit* m_emailField = nullptr;
    VTButton* m_send = nullptr;
    VTButton* m_cancel = nullptr;

    VTLabel* m_error = nullptr;
};
