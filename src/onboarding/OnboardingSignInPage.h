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
class SignInControls;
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
    QWidget* choosingPart() const { return m_choosing; }
    // The tiles, the forms and their buttons.
    SignInControls* controls() const { return m_controls; }
    SignInTile* emailTile() const;
    QLineEdit* emailField() const;
    QLineEdit* codeField() const;
    VTLabel* errorLabel() const { return m_error; }

private:
    void retranslate();
    void refresh();

    QPointer<CaptionState> m_state;
    QString m_email;
    QString m_code;
    bool m_showEmailSignIn = false;
    SignInFormRules::AccountState m_shown = SignInFormRules::AccountState::signedOut;
    SignInControls* m_controls;

    VTLabel* m_title = nullptr;
    QWidget* m_signedIn = nullptr;
    VTLabel* m_signedInText = nullptr;
    QWidget* m_codeSent = nullptr;
    VTLabel* m_codeSentText = nullptr;
    QWidget* m_choosing = nullptr;
    VTLabel* m_error = nullptr;
};
