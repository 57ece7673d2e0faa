#pragma once
// The bottom of the sidebar: who is signed in, with a link to sign out; or
// "未登录" with a button that opens the sign-in forms. A column (spacing 6,
// padding 12) on a radius-10 card: surfaceBase when signed in, textPrimary at
// 5 % when signed out. The card holds no account data: it shows the summary it
// is given and asks for the two actions through its signals.
#include "mainwindow/sidebar/SidebarAccountSummary.h"

#include <QWidget>

class ElidedLabel;
class VTButton;
class VTLabel;

class SidebarAccountCard : public QWidget {
    Q_OBJECT
public:
    explicit SidebarAccountCard(QWidget* parent = nullptr);

    SidebarAccountSummary summary() const { return m_summary; }
    void setSummary(const SidebarAccountSummary& summary);
    // Looks the card's texts up again (after a change of UI language).
    void retranslate();

    // The controls, for tests and for the window's Tab order.
    VTButton* loginButton() const { return m_login; }
    VTButton* signOutButton() const { return m_signOut; }
    ElidedLabel* emailLabel() const { return m_email; }
    VTLabel* signedOutTitle() const { return m_title; }

Q_SIGNALS:
    void loginRequested();
    void signOutRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SidebarAccountSummary m_summary;
    QWidget* m_signedOut;
    QWidget* m_signedIn;
    VTLabel* m_title;
    VTButton* m_login;
    ElidedLabel* m_email;
    VTButton* m_signOut;
};
