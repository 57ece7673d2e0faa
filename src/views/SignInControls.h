#pragma once
// The controls both sign-in forms share (the first-run sign-in page and the
// settings page's account rows), made and wired once: the three sign-in
// tiles, the e-mail form, the code form with "换个邮箱" and "重新发送", and
// "取消". Each calls one of the session's sign-in operations. The typed texts
// and whether the e-mail form is open belong to the page (held by reference);
// the page lays the controls out, shows its own parts and calls refresh(),
// which brings the controls up to the session: which tiles show, what the buttons say and when
// they may send (SignInFormRules). Main thread.
#include "session/signin/SignInFormRules.h"

#include <QObject>
#include <QPointer>

class CaptionState;
class QLineEdit;
class SignInTile;
class VTButton;
class QWidget;

class SignInControls : public QObject {
    Q_OBJECT
public:
    struct Typed {
        QString& email;
        QString& code;
        bool& showEmailSignIn;
    };
    enum class SubmitLook { quiet, primary };

    // Made for `page`, which owns this object and places every control.
    SignInControls(CaptionState& state, Typed typed, SubmitLook look, QWidget* page);

    // The three tiles, in their order; each disabled while a sign-in runs.
    SignInTile* google() const { return m_google; }
    SignInTile* apple() const { return m_apple; }
    SignInTile* emailTile() const { return m_emailTile; }
    // The e-mail form: a row of the address field and "发送验证码".
    QWidget* emailForm() const { return m_emailForm; }
    QLineEdit* emailField() const { return m_emailField; }
    VTButton* sendButton() const { return m_send; }
    // "取消" while a sign-in runs.
    VTButton* cancelButton() const { return m_cancel; }
    // The code form: a row of the code field and "登录"; under it a row of
    // "换个邮箱" and "重新发送" in the caption size.
    QWidget* codeForm() const { return m_codeForm; }
    QLineEdit* codeField() const { return m_codeField; }
    VTButton* verifyButton() const { return m_verify; }
    QWidget* codeLinks() const { return m_codeLinks; }
    VTButton* changeEmailButton() const { return m_changeEmail; }
    VTButton* resendButton() const { return m_resend; }

    // Looks the fixed texts up again (a new interface language).
    void retranslate();
    // Shows, enables and names the controls after the session and the typed texts.
    void refresh();
    // Shows only the page's part for the session's account state; returns that state.
    SignInFormRules::AccountState showState(QWidget* signedIn, QWidget* codeSent, QWidget* signedOut) const;

Q_SIGNALS:
    // A typed text changed or the e-mail form was opened or closed: the page
    // refreshes.
    void typedChanged();

private:
    void submitEmail();
    void submitCode();

    QPointer<CaptionState> m_state;
    Typed m_typed;
    SignInTile* m_google;
    SignInTile* m_apple;
    SignInTile* m_emailTile;
    QWidget* m_emailForm;
    QLineEdit* m_emailField;
    VTButton* m_send;
    VTButton* m_cancel;
    QWidget* m_codeForm;
    QLineEdit* m_codeField;
    VTButton* m_verify;
    QWidget* m_codeLinks;
    VTButton* m_changeEmail;
    VTButton* m_resend;
};
